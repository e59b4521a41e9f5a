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
  # The seed corpora and dictionaries the seed writers make; see ziz_fuzzers.
  set(ZIZ_FUZZ_SEEDS ${CMAKE_BINARY_DIR}/fuzz-seeds)
  add_custom_target(fuzz_seeds)
endif()

# The .cpp and .hpp files below the calling folder, as paths relative to it:
# the rules below look at where a file lies inside the folder, never at the
# folders above it (a checkout may itself lie in a folder named "fuzz").
macro(ziz_folder_files out)
  file(GLOB_RECURSE ${out} CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
endmacro()

# ziz_library(<target> [DEPS <targets>...] [TEST_DEPS <targets>...])
#
# Called from a library folder. Every .cpp below the folder is a source, except
# `*_test.cpp` (the library's test binary `<target>_tests`) and the files under
# `fuzz/` (one libFuzzer program each, `<target>_fuzz_<file>`).
function(ziz_library name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS" ${ARGN})
  ziz_folder_files(all)
  set(srcs ${all})
  list(FILTER srcs EXCLUDE REGEX "(_test\\.cpp$)|(^|/)(fuzz|tools)/")
  set(tests ${all})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  set(fuzzers ${all})
  list(FILTER fuzzers INCLUDE REGEX "(^|/)fuzz/[^/]+\\.cpp$")
  foreach(l IN ITEMS srcs tests fuzzers)
    list(TRANSFORM ${l} PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  endforeach()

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

  ziz_fuzzers(${name} SOURCES ${fuzzers} LINK ${name} ${A_TEST_DEPS} ziz_testing)
endfunction()

# ziz_fuzzers(<owner> SOURCES <files>... LINK <targets>...)
#
# Each source is one libFuzzer program `<owner>_fuzz_<stem>`. When the calling
# folder has `tools/fuzz_seeds.cpp`, that program (`<owner>_fuzz_seeds`) is
# built and run to write the seed corpora and dictionaries of these programs
# into the build tree: `<seeds>/<stem>/` and `<seeds>/<stem>.dict`, with
# <seeds> = ${ZIZ_FUZZ_SEEDS}/<owner>. Every program is listed in
# `fuzzers.txt` at the top of the build tree (see ziz_write_fuzzer_list).
function(ziz_fuzzers owner)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  if(NOT ZIZ_FUZZ OR NOT A_SOURCES)
    return()
  endif()
  set(seeds ${ZIZ_FUZZ_SEEDS}/${owner})
  foreach(f IN LISTS A_SOURCES)
    get_filename_component(stem ${f} NAME_WE)
    set(t ${owner}_fuzz_${stem})
    add_executable(${t} ${f})
    target_link_libraries(${t} PRIVATE ${A_LINK} ziz_options)
    target_link_options(${t} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY ZIZ_FUZZERS ${t})
    set_property(GLOBAL APPEND PROPERTY ZIZ_FUZZER_LINES
      "${t}\t$<TARGET_FILE:${t}>\t${seeds}/${stem}\t${seeds}/${stem}.dict")
  endforeach()
  set(writer ${CMAKE_CURRENT_SOURCE_DIR}/tools/fuzz_seeds.cpp)
  if(EXISTS ${writer})
    add_executable(${owner}_fuzz_seeds ${writer})
    target_link_libraries(${owner}_fuzz_seeds PRIVATE ${A_LINK} ziz_options)
    # Written anew whenever the writer (or what it links) changes.
    add_custom_command(OUTPUT ${seeds}.stamp
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds}
      COMMAND ${owner}_fuzz_seeds ${seeds}
      COMMAND ${CMAKE_COMMAND} -E touch ${seeds}.stamp
      DEPENDS ${owner}_fuzz_seeds
      COMMENT "Writing the fuzz seeds of ${owner}"
      VERBATIM)
    add_custom_target(${owner}_fuzz_seed_files ALL DEPENDS ${seeds}.stamp)
    add_dependencies(fuzz_seeds ${owner}_fuzz_seed_files)
  endif()
endfunction()

# Writes `fuzzers.txt` into the top of the build tree: one line per fuzz
# program, tab-separated: its target name, its binary, its seed folder and its
# dictionary (either may be missing). scripts/fuzz.sh runs what it lists.
# Called once, after every folder.
function(ziz_write_fuzzer_list)
  if(NOT ZIZ_FUZZ)
    return()
  endif()
  get_property(lines GLOBAL PROPERTY ZIZ_FUZZER_LINES)
  list(JOIN lines "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${text}\n")
endfunction()

# ziz_program(<target> [DEPS <targets>...] [TEST_DEPS <targets>...])
#
# A program folder: `main.cpp` is the entry point; every other .cpp forms the
# program's library `<target>_lib`, tested by `<target>_tests`.
function(ziz_program name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS" ${ARGN})
  string(REPLACE "-" "_" lib ${name})
  set(lib ${lib}_lib)
  ziz_folder_files(all)
  set(srcs ${all})
  list(FILTER srcs EXCLUDE REGEX "(_test\\.cpp$)|(^main\\.cpp$)|(^|/)(fuzz|tools)/")
  set(tests ${all})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  foreach(l IN ITEMS srcs tests)
    list(TRANSFORM ${l} PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  endforeach()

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
