# maravel_library(NAME DIR DEPS...): a static library of every .cpp in DIR (not recursive),
# made only when DIR holds sources, linking the DEPS that exist.
function(maravel_library name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  file(GLOB _hdrs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  add_library(${name} STATIC ${_srcs} ${_hdrs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  set(_kind core)
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep} OR dep MATCHES "::")
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
    if(dep STREQUAL "Qt6::Widgets")
      set(_kind widgets)
    elseif(TARGET ${dep} AND NOT dep MATCHES "::")
      get_target_property(_dep_kind ${dep} MARAVEL_PCH_KIND)
      if(_dep_kind STREQUAL "widgets")
        set(_kind widgets)
      endif()
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES MARAVEL_PCH_KIND ${_kind})
  maravel_use_pch(${name} ${_kind})
endfunction()

# maravel_tests(NAME DIR DEPS...): one test program of every .cpp in DIR; each test case
# runs in its own process so module state never leaks between cases.
function(maravel_tests name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock Qt6::Test)
  if(TARGET test_support)
    target_link_libraries(${name} PRIVATE test_support)
  endif()
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep})
      target_link_libraries(${name} PRIVATE ${dep})
    endif()
  endforeach()
  target_compile_definitions(${name} PRIVATE
    MARAVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    MARAVEL_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  maravel_use_pch(${name} tests)
  # Cases that need the MariaDB server (named ".../MariaDB") carry the label mariadb.
  gtest_discover_tests(${name}
    TEST_FILTER "-*MariaDB*"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${name}
    TEST_FILTER "*MariaDB*"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS mariadb
    DISCOVERY_TIMEOUT 60)
  # Cases named "...InAnyLocale..." run a second time under a German locale (scripts/
  # install-deps.sh generates it): numbers in files never follow the desktop's locale.
  gtest_discover_tests(${name}
    TEST_FILTER "*InAnyLocale*-*MariaDB*"
    TEST_PREFIX "de_DE."
    PROPERTIES ENVIRONMENT "LC_ALL=de_DE.UTF-8" LABELS locale
    DISCOVERY_TIMEOUT 60)
endfunction()
