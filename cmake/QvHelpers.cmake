# Small helpers shared by every folder's CMakeLists.txt.

# qv_add_test(<name> [SHARDS <n>] SOURCES <files...> LIBS <targets...>)
# A GoogleTest program run under CTest; windows are drawn on the offscreen
# platform so the tests need no display, and each program has a temporary
# folder of its own. When the build shards its test programs, SHARDS gives a
# program with long tests more shards than the rest.
function(qv_add_test name)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/test_private_temp.cpp)
  # A test program starts once per shard, hundreds of times a run: linked at a
  # fixed address, it has none of the millions of relocations a
  # position-independent program of the sanitizers' size applies (reading
  # and writing a hundred megabytes) at every start.
  target_link_options(${name} PRIVATE -no-pie)
  if(QV_SANITIZE)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/lsan_suppressions.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(QV_TEST_SHARDS GREATER 0)
    set(shards ${QV_TEST_SHARDS})
    if(T_SHARDS AND T_SHARDS GREATER shards)
      set(shards ${T_SHARDS})
    endif()
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${name}.shard${i} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name}.shard${i} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
    endforeach()
  else()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# qv_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(qv_add_bench name)
  if(NOT QV_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# qv_add_fuzz(<name> SOURCES <files...> LIBS <targets...> CORPUS <dir>)
# A libFuzzer target when built with clang and QV_BUILD_FUZZ; in every build a
# test replays its seed corpus through the same entry point, so the seeds stay
# crash-free even where libFuzzer is not available. The fuzz build lists its
# targets with their corpora in fuzz_targets.txt for scripts/fuzz.sh.
function(qv_add_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(QV_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    if(QV_SANITIZE)
      target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/lsan_suppressions.cpp)
    endif()
    set_property(GLOBAL APPEND PROPERTY QV_FUZZ_TARGETS "${name} ${F_CORPUS}")
  endif()
  if(QV_BUILD_TESTS)
    add_executable(${name}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    target_include_directories(${name}_replay PRIVATE ${CMAKE_SOURCE_DIR})
    if(QV_SANITIZE)
      target_sources(${name}_replay PRIVATE ${CMAKE_SOURCE_DIR}/cmake/lsan_suppressions.cpp)
    endif()
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# qv_test_lays_out_demo_base(<test target>)
# The test lays out base folders as the run command does, with the build's
# own set-up programs; their paths come in as QV_QVSETUP_PATH,
# QV_QVMAKETABLES_PATH and QV_QVDEMO_PATH (see core/tests/run_command_base.h).
function(qv_test_lays_out_demo_base target)
  if(TARGET ${target} AND TARGET qvsetup AND TARGET qvmaketables AND TARGET qvdemo)
    add_dependencies(${target} qvsetup qvmaketables qvdemo)
    target_compile_definitions(${target} PRIVATE
      QV_QVSETUP_PATH="$<TARGET_FILE:qvsetup>"
      QV_QVMAKETABLES_PATH="$<TARGET_FILE:qvmaketables>"
      QV_QVDEMO_PATH="$<TARGET_FILE:qvdemo>")
  endif()
endfunction()
