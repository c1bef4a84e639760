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

# How a test program's cases run under CTest. By default each program runs whole, once per
# engine (and once more under a German locale), shuffled with the run's seed and split into
# shards (tests/support/run_shard.sh): every case runs once per engine, in one long session per
# shard as the program runs, so a case that leans on what another left behind fails, and the
# start-up (Qt, the fonts, the process) is paid once a shard, not once a case.
# -DMARAVEL_PER_CASE_TESTS=ON adds an entry of its own for every case as well (label percase;
# `ctest -L percase -R <name>`), each in a process of its own, for a developer at work on one.
option(MARAVEL_PER_CASE_TESTS "Also one CTest entry (and process) per test case" OFF)
# About how many seconds of cases one shard holds: a program's measured seconds
# (maravel_test_seconds) divided by this give its number of shards.
set(MARAVEL_SHARD_SECONDS 25 CACHE STRING "Seconds of test cases one shard aims at")

# maravel_test_seconds(NAME SQLITE_SECONDS MARIADB_SECONDS): what the program's cases of each
# engine take, run whole. It sets the number of its shards and
# their CTest COST, so the long ones start first; a program not listed runs in one shard per
# engine. Measure again when a program grows: `bash scripts/test.sh` prints each shard's time.
function(maravel_test_seconds name sqlite mariadb)
  set(MARAVEL_TEST_SECONDS_${name} ${sqlite} ${mariadb} PARENT_SCOPE)
endfunction()

# maravel_tests(NAME DIR DEPS...): one test program of every .cpp in DIR, run in shards (above).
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
  if(MARAVEL_PER_CASE_TESTS)
    # One label only (the discovery writes a list of labels as separate words): the MariaDB
    # cases are named ".../MariaDB", the German runs "de_DE....".
    gtest_discover_tests(${name}
      TEST_FILTER "-*MariaDB*"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS percase
      DISCOVERY_TIMEOUT 60)
    gtest_discover_tests(${name}
      TEST_FILTER "*MariaDB*"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS percase
      DISCOVERY_TIMEOUT 60)
    gtest_discover_tests(${name}
      TEST_FILTER "*InAnyLocale*-*MariaDB*"
      TEST_PREFIX "de_DE."
      PROPERTIES ENVIRONMENT "LC_ALL=de_DE.UTF-8" LABELS percase
      DISCOVERY_TIMEOUT 60)
  endif()
  set(_seconds ${MARAVEL_TEST_SECONDS_${name}})
  if(NOT _seconds)
    set(_seconds 1 1)
  endif()
  set(_summary ${CMAKE_BINARY_DIR}/Testing/shards.log)
  set(_engine_index 0)
  foreach(_engine sqlite mariadb)
    list(GET _seconds ${_engine_index} _s)
    math(EXPR _engine_index "${_engine_index} + 1")
    math(EXPR _shards "(${_s} + ${MARAVEL_SHARD_SECONDS} - 1) / ${MARAVEL_SHARD_SECONDS}")
    if(_shards LESS 1)
      set(_shards 1)
    endif()
    math(EXPR _cost "${_s} / ${_shards} + 1")
    set(_labels shard)
    if(_engine STREQUAL "mariadb")
      set(_labels "shard;mariadb")
    endif()
    math(EXPR _last "${_shards} - 1")
    foreach(_i RANGE ${_last})
      math(EXPR _n "${_i} + 1")
      set(_test ${name}.${_engine}.${_n}of${_shards})
      add_test(NAME ${_test}
               COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/run_shard.sh --summary ${_summary}
                       --name ${_test} --engine ${_engine} --shard ${_i} --of ${_shards} -- $<TARGET_FILE:${name}>)
      # A shard is as long as all of its cases: its own time limit, well above its usual time
      # even on a small, busy machine.
      set_tests_properties(${_test} PROPERTIES LABELS "${_labels}" COST ${_cost} TIMEOUT 900)
    endforeach()
  endforeach()
  # Cases named "...InAnyLocale..." run a second time under a German locale (scripts/
  # install-deps.sh generates it): numbers in files never follow the desktop's locale.
  add_test(NAME ${name}.de_DE
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/run_shard.sh --summary ${_summary}
                   --name ${name}.de_DE --engine de_DE -- $<TARGET_FILE:${name}>)
  set_tests_properties(${name}.de_DE PROPERTIES LABELS "shard;locale" TIMEOUT 900)
endfunction()
