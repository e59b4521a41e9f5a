# Shared build rules: warnings, sanitizers, and one function per kind of target.

add_library(ziz_options INTERFACE)
target_compile_options(ziz_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Wno-missing-field-initializers
  # Single-precision formulas must give the same bits on every target.
  -ffp-contract=off)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false positives inside std::variant and std::optional,
  # more so under the sanitizers.
  target_compile_options(ziz_options INTERFACE -Wno-maybe-uninitialized)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # libstdc++ 12 gates <expected> on the C++20 concepts level that clang
  # implements but does not yet advertise.
  target_compile_options(ziz_options INTERFACE
    -Wno-builtin-macro-redefined -U__cpp_concepts -D__cpp_concepts=202002L)
endif()
if(ZIZ_SANITIZE)
  target_compile_options(ziz_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(ziz_options INTERFACE -fsanitize=address,undefined)
endif()
if(ZIZ_FUZZ)
  target_compile_options(ziz_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(ziz_options INTERFACE -fsanitize=address,undefined)
endif()

# ziz_library(<target> [DEPS <targets>...] [TEST_DEPS <targets>...])
#
# Called from a library folder. Every .cpp below the folder is a source, except
# `*_test.cpp` (the library's test binary `<target>_tests`) and the files under
# `fuzz/` (one libFuzzer program each, `<target>_fuzz_<file>`).
function(ziz_library name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  set(srcs ${all})
  list(FILTER srcs EXCLUDE REGEX "(_test\\.cpp$)|(/fuzz/)|(/tools/)")
  set(tests ${all})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  set(fuzzers ${all})
  list(FILTER fuzzers INCLUDE REGEX "/fuzz/[^/]+\\.cpp$")

  add_library(${name} STATIC ${srcs})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ziz_options)

  if(ZIZ_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE
      ${name} ${A_TEST_DEPS} ziz_testing ziz_options GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  endif()

  if(ZIZ_FUZZ)
    foreach(f IN LISTS fuzzers)
      get_filename_component(stem ${f} NAME_WE)
      add_executable(${name}_fuzz_${stem} ${f})
      target_link_libraries(${name}_fuzz_${stem} PRIVATE ${name} ${A_TEST_DEPS} ziz_testing ziz_options)
      target_link_options(${name}_fuzz_${stem} PRIVATE -fsanitize=fuzzer)
      set_property(GLOBAL APPEND PROPERTY ZIZ_FUZZERS ${name}_fuzz_${stem})
    endforeach()
  endif()
endfunction()

# ziz_program(<target> [DEPS <targets>...] [TEST_DEPS <targets>...])
#
# A program folder: `main.cpp` is the entry point; every other .cpp forms the
# program's library `<target>_lib`, tested by `<target>_tests`.
function(ziz_program name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS" ${ARGN})
  string(REPLACE "-" "_" lib ${name})
  set(lib ${lib}_lib)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  set(srcs ${all})
  list(FILTER srcs EXCLUDE REGEX "(_test\\.cpp$)|(/main\\.cpp$)|(/fuzz/)|(/tools/)")
  set(tests ${all})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")

  add_library(${lib} STATIC ${srcs})
  set_target_properties(${lib} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${lib} PUBLIC ${A_DEPS} PRIVATE ziz_options)

  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name} PRIVATE ${lib} ziz_options)

  if(ZIZ_TESTS AND tests)
    add_executable(${lib}_tests ${tests})
    target_link_libraries(${lib}_tests PRIVATE
      ${lib} ${A_TEST_DEPS} ziz_options GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${lib}_tests DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  endif()
endfunction()
