# add_component(NAME [DEPS targets...] [TEST_DEPS targets...] [FUZZ_DEPS targets...])
#
# One component per folder: every .cpp beside the CMakeLists goes into the
# library NAME (an interface library while the folder holds only headers), and
# every .cpp in tests/ into NAME_tests, one ctest entry. Headers are included
# as "NAME/header.h" (libs/) or "brontalune/part/header.h" (product). With
# BRONTALUNE_FUZZ, every fuzz/STEM.cpp is a libFuzzer program fuzz_STEM, its
# seeds in fuzz/corpus/STEM/.

# Test programs in a sanitizer build compile without optimisation: the code
# under test keeps the build's -O1, and the tests' own files, heavy with
# template instantiations, build in about half the time.
function(brontalune_test_program target)
  if(BRONTALUNE_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/vector.cmake)

function(add_component name)
  cmake_parse_arguments(C "" "" "DEPS;TEST_DEPS;FUZZ_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR}/libs ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} ${scope} ${C_DEPS} Threads::Threads)

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${C_TEST_DEPS} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE BRONTALUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    brontalune_test_program(${name}_tests)
    add_test(NAME ${name} COMMAND ${name}_tests)
  endif()

  if(BRONTALUNE_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
    foreach(fuzzer ${fuzzers})
      get_filename_component(stem ${fuzzer} NAME_WE)
      add_executable(fuzz_${stem} ${fuzzer})
      target_link_libraries(fuzz_${stem} PRIVATE ${name} ${C_FUZZ_DEPS})
      target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
      set_target_properties(fuzz_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
      add_dependencies(fuzz fuzz_${stem})
    endforeach()
  endif()
endfunction()
