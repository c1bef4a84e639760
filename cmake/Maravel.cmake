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
  string(REGEX REPLACE "^src/" "" _folder "${dir}")
  maravel_floor_of("${_folder}" _floor)
  if(_floor STREQUAL "")
    message(FATAL_ERROR "${dir} has no floor in cmake/Floors.cmake")
  endif()
  set_target_properties(${name} PROPERTIES MARAVEL_FLOOR ${_floor})
  set(_kind core)
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep} OR dep MATCHES "::")
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
    if(TARGET ${dep} AND NOT dep MATCHES "::")
      get_target_property(_dep_floor ${dep} MARAVEL_FLOOR)
      if(_dep_floor AND NOT _dep_floor LESS _floor)
        message(FATAL_ERROR "${name} (floor ${_floor}) links ${dep}, which is not on a lower floor (${_dep_floor})")
      endif()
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
# runs in its own process, and the whole program runs once more in one shuffled process.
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
  maravel_test_optimisation(${name})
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
  # The whole program once more, in one process and in a shuffled order, as one long session
  # of the program runs: a test that leaves settings, hooks or module state behind for the
  # next one fails here. The seed is fixed so that CI gives the same answer every time; run
  # the program with other seeds by hand to look for more.
  # Programs whose whole run still fails in some orders are listed in
  # MARAVEL_WHOLE_RUN_PENDING (tests/CMakeLists.txt) until their fixtures are mended.
  if(name IN_LIST MARAVEL_WHOLE_RUN_PENDING)
    return()
  endif()
  add_test(NAME ${name}.whole_shuffled COMMAND ${name} --gtest_shuffle --gtest_random_seed=7 "--gtest_filter=-*MariaDB*")
  # A whole run is as long as all of its cases: it gets a time limit of its own, above the
  # run's limit for one case.
  set_tests_properties(${name}.whole_shuffled PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS whole TIMEOUT 1500)
  add_test(NAME ${name}.whole_shuffled_mariadb COMMAND ${name} --gtest_shuffle --gtest_random_seed=7 "--gtest_filter=*MariaDB*")
  set_tests_properties(${name}.whole_shuffled_mariadb PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "mariadb;whole" TIMEOUT 1500)
endfunction()
