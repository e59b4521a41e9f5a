# Shared build rules: warnings, sanitizers, precompiled headers, and one
# function per kind of target.

add_library(ziz_options INTERFACE)
target_compile_options(ziz_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Wno-missing-field-initializers
  # A `Result` or other `[[nodiscard]]` value left unread is a dropped error.
  -Werror=unused-result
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
  # Every finding stops the program: a test or a fuzz run that carries on past
  # undefined behaviour proves nothing.
  target_compile_options(ziz_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(ziz_options INTERFACE -fsanitize=address,undefined)
endif()
if(ZIZ_LIBRARY_TYPE STREQUAL "SHARED")
  # Every object position-independent, the programs' and the tests' too: they
  # share the libraries' precompiled headers, whose code model must match.
  target_compile_options(ziz_options INTERFACE -fPIC)
endif()

# Coverage for libFuzzer: every object but the test files carries the
# counters, so that the fuzz programs link the very libraries the tests link;
# only they link libFuzzer itself (`ziz_fuzzer`). In the test binaries and the
# programs the sanitizer runtime's empty hooks take the counters.
add_library(ziz_coverage INTERFACE)
if(ZIZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZIZ_FUZZ needs clang (libFuzzer)")
  endif()
  target_compile_options(ziz_coverage INTERFACE -fsanitize=fuzzer-no-link)
  # The seed corpora and dictionaries the seed writers make; see
  # ziz_fuzz_programs.
  set(ZIZ_FUZZ_SEEDS ${CMAKE_BINARY_DIR}/fuzz-seeds)
  add_custom_target(fuzz_seeds)
endif()

if(ZIZ_UNREACHED AND NOT ZIZ_FUZZ)
  # The check of unreached code needs each function in a section of its
  # own, so that the linker can drop it alone; the fuzzers' coverage counters
  # put them so already (each function's counters go with its section).
  target_compile_options(ziz_coverage INTERFACE -ffunction-sections)
endif()

# The .cpp and .hpp files below the calling folder, as paths relative to it:
# the rules below look at where a file lies inside the folder, never at the
# folders above it (a checkout may itself lie in a folder named "fuzz").
macro(ziz_folder_files out)
  file(GLOB_RECURSE ${out} CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
endmacro()

# Extra compile options of the test files alone (the debug preset builds them
# at -O0: they are most of the code to compile and little of the work to run).
set(ZIZ_TEST_CXX_FLAGS "" CACHE STRING "Extra compile options of the test files")
separate_arguments(ZIZ_TEST_OPTIONS UNIX_COMMAND "${ZIZ_TEST_CXX_FLAGS}")

# Precompiled headers: what nearly every file includes, parsed once per build
# instead of once per file. Every library and program shares `pch_libs`, every
# test binary `pch_tests`; each is compiled with the very options of the
# targets that reuse it, as clang requires.
if(ZIZ_PCH)
  # ccache takes an object built against a precompiled header only when it may
  # ignore the header's macros and time stamps.
  foreach(lang C CXX)
    if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "(^|/)ccache$")
      set(CMAKE_${lang}_COMPILER_LAUNCHER env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CMAKE_${lang}_COMPILER_LAUNCHER})
    endif()
  endforeach()
  set(ZIZ_PCH_HEADERS
    <algorithm> <array> <bit> <cmath> <cstddef> <cstdint> <cstring> <expected>
    <filesystem> <functional> <limits> <map> <memory> <optional> <ranges> <set>
    <span> <string> <string_view> <unordered_map> <unordered_set> <utility>
    <variant> <vector>
    <fmt/format.h> <nlohmann/json.hpp>)
  # The header is compiled as part of a target; an empty file is its source.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch_empty.cpp CONTENT "")
  add_library(pch_libs OBJECT ${CMAKE_BINARY_DIR}/pch_empty.cpp)
  target_link_libraries(pch_libs PRIVATE ziz_options ziz_coverage fmt::fmt nlohmann_json::nlohmann_json)
  target_precompile_headers(pch_libs PRIVATE ${ZIZ_PCH_HEADERS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without its time stamp the header's bytes depend on its inputs alone,
    # as ccache needs.
    set(ZIZ_PCH_CREATE_OPTIONS -Xclang -fno-pch-timestamp)
  endif()
  target_compile_options(pch_libs PRIVATE ${ZIZ_PCH_CREATE_OPTIONS})
  if(ZIZ_TESTS)
    add_library(pch_tests OBJECT ${CMAKE_BINARY_DIR}/pch_empty.cpp)
    target_link_libraries(pch_tests PRIVATE
      ziz_options fmt::fmt nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
    target_precompile_headers(pch_tests PRIVATE
      ${ZIZ_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
    target_compile_options(pch_tests PRIVATE ${ZIZ_PCH_CREATE_OPTIONS} ${ZIZ_TEST_OPTIONS})
  endif()
endif()

# ziz_use_pch(<target> <lib|tests|target that holds the header>)
function(ziz_use_pch target kind)
  if(NOT ZIZ_PCH)
    return()
  endif()
  if(kind STREQUAL "tests")
    target_precompile_headers(${target} REUSE_FROM pch_tests)
  elseif(kind STREQUAL "lib")
    target_precompile_headers(${target} REUSE_FROM pch_libs)
  else()
    target_precompile_headers(${target} REUSE_FROM ${kind})
  endif()
endfunction()

# ziz_library_pch(<name> HEADERS <headers>... [TEST_HEADERS <headers>...] DEPS <deps>...)
#
# A library whose headers of headers (the game's state, which nearly every
# file of the game library and of its tests includes) take most of each
# file's compile time gets precompiled headers of its own: `<name>_pch` for
# its sources and `<name>_tests_pch` for its test files, each the shared list
# plus HEADERS (and, for the tests, TEST_HEADERS), built with the very options
# and usage requirements of the targets that reuse them.
function(ziz_library_pch name)
  if(NOT ZIZ_PCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "HEADERS;TEST_HEADERS;DEPS" ${ARGN})
  set(headers "")
  foreach(h IN LISTS A_HEADERS)
    list(APPEND headers "\"${h}\"")
  endforeach()
  set(test_headers ${headers})
  foreach(h IN LISTS A_TEST_HEADERS)
    list(APPEND test_headers "\"${h}\"")
  endforeach()
  add_library(${name}_pch OBJECT ${CMAKE_BINARY_DIR}/pch_empty.cpp)
  target_include_directories(${name}_pch PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_pch PRIVATE ${A_DEPS} ziz_options ziz_coverage)
  target_precompile_headers(${name}_pch PRIVATE ${ZIZ_PCH_HEADERS} ${headers})
  target_compile_options(${name}_pch PRIVATE ${ZIZ_PCH_CREATE_OPTIONS})
  if(ZIZ_TESTS)
    add_library(${name}_tests_pch OBJECT ${CMAKE_BINARY_DIR}/pch_empty.cpp)
    target_include_directories(${name}_tests_pch PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_tests_pch PRIVATE ${A_DEPS} ziz_options GTest::gtest GTest::gmock)
    target_precompile_headers(${name}_tests_pch PRIVATE
      ${ZIZ_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h> ${test_headers})
    target_compile_options(${name}_tests_pch PRIVATE ${ZIZ_PCH_CREATE_OPTIONS} ${ZIZ_TEST_OPTIONS})
  endif()
endfunction()

# ziz_fuzzer(<target> <source> <libraries>...)
#
# One libFuzzer program. All of them land in `<build>/fuzz/`, where the test
# script finds them.
function(ziz_fuzzer target src)
  add_executable(${target} ${src})
  target_link_libraries(${target} PRIVATE ${ARGN} ziz_options ziz_coverage)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  ziz_use_pch(${target} lib)
  set_property(GLOBAL APPEND PROPERTY ZIZ_FUZZERS ${target})
endfunction()

# ziz_fuzz_programs(<owner> SOURCES <files>... LINK <targets>...)
#
# Each source is one libFuzzer program `<owner>_fuzz_<stem>`. When the calling
# folder has `tools/fuzz_seeds.cpp`, that program (`<owner>_fuzz_seeds`) is
# built and run to write the seed corpora and dictionaries of these programs
# into the build tree: `<seeds>/<stem>/` and `<seeds>/<stem>.dict`, with
# <seeds> = ${ZIZ_FUZZ_SEEDS}/<owner>. Every program is listed in
# `fuzzers.txt` at the top of the build tree (see ziz_write_fuzzer_list).
function(ziz_fuzz_programs owner)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  if(NOT ZIZ_FUZZ OR NOT A_SOURCES)
    return()
  endif()
  set(seeds ${ZIZ_FUZZ_SEEDS}/${owner})
  foreach(f IN LISTS A_SOURCES)
    get_filename_component(stem ${f} NAME_WE)
    set(t ${owner}_fuzz_${stem})
    ziz_fuzzer(${t} ${f} ${A_LINK})
    # The program's own limits, beside the time and memory limits every
    # program runs with: one line `// fuzz limits: <flags> -- <why>` in its
    # source, naming at least the -max_len that fits the format's inputs.
    file(STRINGS ${f} limit_lines REGEX "^// fuzz limits: ")
    if(NOT limit_lines)
      message(FATAL_ERROR "${f}: no '// fuzz limits: <flags> -- <why>' line")
    endif()
    list(GET limit_lines 0 line)
    string(REGEX REPLACE "^// fuzz limits: " "" line "${line}")
    string(FIND "${line}" " -- " cut)
    if(cut LESS 1)
      message(FATAL_ERROR "${f}: the fuzz limits line needs its flags, then ' -- ' and why")
    endif()
    string(SUBSTRING "${line}" 0 ${cut} flags)
    math(EXPR after "${cut} + 4")
    string(SUBSTRING "${line}" ${after} -1 why)
    # A dictionary another folder's seed writer makes (one that links what
    # this folder cannot): `// fuzz dictionary: <owner>/<file>`, below the
    # seeds of every folder.
    set(dict ${seeds}/${stem}.dict)
    file(STRINGS ${f} dict_lines REGEX "^// fuzz dictionary: ")
    if(dict_lines)
      list(GET dict_lines 0 dict)
      string(REGEX REPLACE "^// fuzz dictionary: *" "" dict "${dict}")
      set(dict ${ZIZ_FUZZ_SEEDS}/${dict})
    endif()
    set_property(GLOBAL APPEND PROPERTY ZIZ_FUZZER_LINES
      "${t}\t$<TARGET_FILE:${t}>\t${seeds}/${stem}\t${dict}\t${flags}\t${why}")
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

# Called once, after every folder: the target `ziz_fuzzers` builds every fuzz
# program (into <build>/fuzz/) and writes their seeds, and `fuzzers.txt` at
# the top of the build tree lists one program a line, tab-separated: its
# target name, its binary, its seed folder and its dictionary (either may be
# missing), its own libFuzzer limits and the reason for them (both may be
# empty). scripts/fuzz.sh runs what it lists.
function(ziz_write_fuzzer_list)
  get_property(fuzzers GLOBAL PROPERTY ZIZ_FUZZERS)
  if(NOT ZIZ_FUZZ OR NOT fuzzers)
    return()
  endif()
  add_custom_target(ziz_fuzzers)
  add_dependencies(ziz_fuzzers ${fuzzers} fuzz_seeds)
  get_property(lines GLOBAL PROPERTY ZIZ_FUZZER_LINES)
  list(JOIN lines "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${text}\n")
endfunction()

# Test files compiled together in batches of this many (0 or 1: each alone).
# The headers a batch shares are parsed, and the code they instantiate (the
# fixtures', the matchers', the containers') compiled, once a batch.
set(ZIZ_UNITY_TESTS 0 CACHE STRING "Test files per translation unit of the test binaries")

# ziz_unity_batches(<target> <compiled-var> <batched-var> <sources>...)
#
# With ZIZ_UNITY_TESTS above 1, the sources become batches: one generated file
# for each run of ZIZ_UNITY_TESTS of them, in their order, that includes each
# by its path below the repository's root (so the batch's text, and a cached
# compile of it, is the same in every checkout). A file's own names live in
# `namespace ZIZ_FILE_LOCAL`: the anonymous namespace when it is compiled
# alone, a namespace named after the file in a batch, so that two files'
# helpers of one name never meet. A source with options of its own
# (COMPILE_OPTIONS, SKIP_PRECOMPILE_HEADERS) is compiled alone. <compiled-var>
# is what the target compiles, <batched-var> the sources the batches include
# (marked as headers).
function(ziz_unity_batches target out batched_out)
  set(compiled "")
  set(batched "")
  foreach(src IN LISTS ARGN)
    get_source_file_property(options ${src} COMPILE_OPTIONS)
    get_source_file_property(no_pch ${src} SKIP_PRECOMPILE_HEADERS)
    if(ZIZ_UNITY_TESTS LESS 2 OR options OR no_pch)
      list(APPEND compiled ${src})
    else()
      list(APPEND batched ${src})
    endif()
  endforeach()
  list(LENGTH batched count)
  set(n 0)
  set(first 0)
  while(first LESS count)
    set(text "")
    math(EXPR last "${first} + ${ZIZ_UNITY_TESTS} - 1")
    if(last GREATER_EQUAL count)
      math(EXPR last "${count} - 1")
    endif()
    foreach(i RANGE ${first} ${last})
      list(GET batched ${i} src)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      string(MAKE_C_IDENTIFIER "${rel}" id)
      string(APPEND text "#undef ZIZ_FILE_LOCAL\n#define ZIZ_FILE_LOCAL ziz_file_${id}\n#include \"${rel}\"\n")
    endforeach()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${n}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
    list(APPEND compiled ${file})
    math(EXPR n "${n} + 1")
    math(EXPR first "${last} + 1")
  endwhile()
  if(batched)
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
  set(${out} ${compiled} PARENT_SCOPE)
  set(${batched_out} ${batched} PARENT_SCOPE)
endfunction()

# ziz_test_binary(<target> LABEL <label> SOURCES <files>... LIBS <targets>...
#                 [PCH <lib|tests|target>])
function(ziz_test_binary target)
  cmake_parse_arguments(A "" "LABEL;PCH" "SOURCES;LIBS" ${ARGN})
  if(NOT A_PCH)
    set(A_PCH tests)
  endif()
  ziz_unity_batches(${target} compiled batched ${A_SOURCES})
  # The batched files stay the target's sources, as headers (for an IDE).
  add_executable(${target} ${compiled} ${batched})
  target_link_libraries(${target} PRIVATE
    ${A_LIBS} ziz_options GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${target} PRIVATE ${ZIZ_TEST_OPTIONS})
  ziz_use_pch(${target} ${A_PCH})
  # The anonymous namespace of a test file compiled alone.
  target_compile_definitions(${target} PRIVATE ZIZ_FILE_LOCAL=)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${A_LABEL})
endfunction()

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
  list(FILTER tests EXCLUDE REGEX "(^|/)(fuzz|tools)/")
  set(fuzzers ${all})
  list(FILTER fuzzers INCLUDE REGEX "(^|/)fuzz/[^/]+\\.cpp$")
  foreach(l IN ITEMS srcs tests fuzzers)
    list(TRANSFORM ${l} PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  endforeach()

  add_library(${name} ${ZIZ_LIBRARY_TYPE} ${srcs})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ziz_options ziz_coverage)
  ziz_use_pch(${name} lib)

  if(ZIZ_TESTS AND tests)
    ziz_test_binary(${name}_tests LABEL ${name} SOURCES ${tests} LIBS ${name} ${A_TEST_DEPS} ziz_testing)
  endif()

  ziz_fuzz_programs(${name} SOURCES ${fuzzers} LINK ${name} ${A_TEST_DEPS} ziz_testing)
endfunction()

# The entries of a list file: each line's first word, without `#` comments
# and blank lines.
function(ziz_list_file out path)
  file(STRINGS ${path} lines)
  set(words "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line MATCHES "^([^ \t]+)")
      list(APPEND words ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${words} PARENT_SCOPE)
endfunction()

# ziz_layered_library(<target> ORDER <file> [DEPS <targets>...]
#                     [TEST_DEPS <targets>...] [PCH_HEADERS <headers>...]
#                     [PCH_UPPER_FROM <folder> PCH_UPPER_HEADERS <headers>...]
#                     [PCH_TEST_HEADERS <headers>...] [PCH_CHECK <sources>...])
#
# A library whose first-level folders are layers: ORDER names them, the top
# first (`scripts/layers.py` checks that a folder's files include only the
# folders below it). Each folder holding sources is a static library
# `<target>_<folder>` that links the next such folder below it, the lowest
# one DEPS; `<target>` is an interface target linking them all, for programs
# and tests that use the whole library. Each folder holding `*_test.cpp`
# files gets its own test binary `<target>_<folder>_tests`, labelled
# `<target>_<folder>` (`ctest -L <target>` matches them all), which links its
# folder's library; `<target>_tests` builds them all. Files under `fuzz/` are
# libFuzzer programs `<target>_fuzz_<file>`, linking `<target>`; files under
# `tools/` are the folder's own business.
#
# A library never links a folder above it: where a lower folder calls up,
# it declares the interface and the higher folder's `*_install.cpp`
# installs it (ziz_installers).
#
# Precompiled headers: PCH_HEADERS (relative to the repository root) for
# every layer's sources and tests, PCH_UPPER_HEADERS beside them for the
# layers from PCH_UPPER_FROM up, PCH_TEST_HEADERS for the tests (see
# ziz_library_pch): one precompiled header per set, shared by every target
# that uses that set. Precompiled headers count as system headers, whose
# warnings are not shown: PCH_CHECK names sources (relative to the folder)
# that are compiled without them, so that the headers' own warnings are
# still seen.
function(ziz_layered_library name)
  cmake_parse_arguments(A "" "ORDER;PCH_UPPER_FROM"
    "DEPS;TEST_DEPS;PCH_HEADERS;PCH_UPPER_HEADERS;PCH_TEST_HEADERS;PCH_CHECK" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${A_ORDER})
  ziz_list_file(order ${A_ORDER})
  ziz_folder_files(all)
  set(fuzzers ${all})
  list(FILTER fuzzers INCLUDE REGEX "^fuzz/[^/]+\\.cpp$")
  list(TRANSFORM fuzzers PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  foreach(f IN LISTS all)
    if(f MATCHES "^(fuzz|tools)/" OR f MATCHES "_install\\.cpp$")
      continue()
    endif()
    if(NOT f MATCHES "^([^/]+)/" OR NOT CMAKE_MATCH_1 IN_LIST order)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${f}: in no layer of ${A_ORDER}")
    endif()
    set(folder ${CMAKE_MATCH_1})
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests_${folder} ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    else()
      list(APPEND srcs_${folder} ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endif()
  endforeach()

  # The layers that are libraries, the lowest first.
  set(layers "")
  foreach(folder IN LISTS order)
    if(srcs_${folder})
      list(PREPEND layers ${folder})
    endif()
  endforeach()

  # The precompiled headers: the lower set, and the upper one from
  # PCH_UPPER_FROM up (the whole set when none is named).
  set(upper ON)
  if(ZIZ_PCH)
    if(A_PCH_UPPER_FROM)
      ziz_library_pch(${name}_lower HEADERS ${A_PCH_HEADERS}
        TEST_HEADERS ${A_PCH_TEST_HEADERS} DEPS ${A_DEPS})
      set(upper OFF)
    endif()
    ziz_library_pch(${name} HEADERS ${A_PCH_HEADERS} ${A_PCH_UPPER_HEADERS}
      TEST_HEADERS ${A_PCH_TEST_HEADERS} DEPS ${A_DEPS})
    foreach(pch IN ITEMS ${name} ${name}_lower)
      if(TARGET ${pch}_tests_pch)
        # Usage requirements of what the test files link, beside the library's.
        target_link_libraries(${pch}_tests_pch PRIVATE ${A_TEST_DEPS} ziz_testing)
      endif()
    endforeach()
    foreach(check IN LISTS A_PCH_CHECK)
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${check}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
  endif()

  add_library(${name} INTERFACE)
  if(ZIZ_TESTS)
    add_custom_target(${name}_tests)
  endif()
  set(below "")
  foreach(folder IN LISTS layers)
    set(t ${name}_${folder})
    if(folder STREQUAL A_PCH_UPPER_FROM)
      set(upper ON)
    endif()
    set(lib_pch ${name}_lower_pch)
    set(tests_pch ${name}_lower_tests_pch)
    if(upper)
      set(lib_pch ${name}_pch)
      set(tests_pch ${name}_tests_pch)
    endif()
    add_library(${t} ${ZIZ_LIBRARY_TYPE} ${srcs_${folder}})
    set_target_properties(${t} PROPERTIES LINKER_LANGUAGE CXX)
    target_include_directories(${t} PUBLIC ${PROJECT_SOURCE_DIR})
    if(below)
      target_link_libraries(${t} PUBLIC ${below})
    else()
      target_link_libraries(${t} PUBLIC ${A_DEPS})
    endif()
    target_link_libraries(${t} PRIVATE ziz_options ziz_coverage)
    ziz_use_pch(${t} ${lib_pch})
    target_link_libraries(${name} INTERFACE ${t})
    if(ZIZ_TESTS AND tests_${folder})
      ziz_test_binary(${t}_tests LABEL ${t} SOURCES ${tests_${folder}}
        LIBS ${t} ${A_TEST_DEPS} ziz_testing PCH ${tests_pch})
      add_dependencies(${name}_tests ${t}_tests)
    endif()
    set(below ${t})
  endforeach()
  # The layers' libraries, the lowest first, for the check of their links.
  list(TRANSFORM layers PREPEND ${name}_ OUTPUT_VARIABLE libraries)
  set(${name}_LAYER_LIBRARIES ${libraries} PARENT_SCOPE)
  if(A_PCH_UPPER_FROM AND NOT A_PCH_UPPER_FROM IN_LIST layers)
    message(FATAL_ERROR "${A_ORDER}: no layer ${A_PCH_UPPER_FROM} with sources")
  endif()

  ziz_fuzz_programs(${name} SOURCES ${fuzzers} LINK ${name} ${A_TEST_DEPS} ziz_testing)
endfunction()

# ziz_installers(<library> <files>...)
#
# The library's `*_install.cpp` files (relative to the calling folder), each
# compiled into every program that links the library, directly or through
# another library; a library that links it does not take them itself, so
# that each program runs each installer once.
function(ziz_installers name)
  foreach(f IN LISTS ARGN)
    target_sources(${name} INTERFACE
      "$<BUILD_INTERFACE:$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_CURRENT_SOURCE_DIR}/${f}>>")
  endforeach()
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
  list(FILTER tests EXCLUDE REGEX "(^|/)(fuzz|tools)/")
  foreach(l IN ITEMS srcs tests)
    list(TRANSFORM ${l} PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  endforeach()

  add_library(${lib} ${ZIZ_LIBRARY_TYPE} ${srcs})
  set_target_properties(${lib} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${lib} PUBLIC ${A_DEPS} PRIVATE ziz_options ziz_coverage)
  ziz_use_pch(${lib} lib)

  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name} PRIVATE ${lib} ziz_options ziz_coverage)
  ziz_use_pch(${name} lib)

  if(ZIZ_TESTS AND tests)
    ziz_test_binary(${lib}_tests LABEL ${name} SOURCES ${tests} LIBS ${lib} ${A_TEST_DEPS})
  endif()

  if(ZIZ_UNREACHED)
    ziz_unreached_link(${name} ${lib})
  endif()
endfunction()

# The libraries of this project that <target> stands on, itself included,
# into <out>; what they link from outside the project (the system's
# libraries, by target or by path) into <out>_EXTERNAL; the sources they hand
# every program that links them (ziz_installers) into <out>_SOURCES.
function(ziz_own_libraries out target)
  set(seen "")
  set(through "")
  set(external "")
  set(sources "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR t IN_LIST through OR t IN_LIST external)
      continue()
    endif()
    if(NOT TARGET ${t} OR NOT t MATCHES "^(ziz|kzr)_")
      list(APPEND external ${t})
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    get_target_property(handed ${t} INTERFACE_SOURCES)
    if(handed)
      list(APPEND sources ${handed})
    endif()
    if(type STREQUAL "INTERFACE_LIBRARY")
      # A layered library's name for all its layers, or an imported one's.
      list(APPEND through ${t})
      get_target_property(deps ${t} INTERFACE_LINK_LIBRARIES)
      if(deps)
        list(APPEND todo ${deps})
      endif()
      continue()
    endif()
    if(NOT type MATCHES "^(STATIC|SHARED)_LIBRARY$")
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(deps ${t} LINK_LIBRARIES)
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
  set(${out}_EXTERNAL ${external} PARENT_SCOPE)
  set(${out}_SOURCES ${sources} PARENT_SCOPE)
endfunction()

# ziz_unreached_link(<program> <its library>)
#
# `<program>-unreached`: the program's main linked with every object of
# every library of this project it stands on, whether an archive link would
# take it or not, keeping only what main and the static initializers reach.
# No program is written (scripts/unreached-link.sh sends it to /dev/null):
# what the linker removed goes to `<program>-unreached.gc`, the objects it
# was given to `<program>-unreached.objects` (scripts/unreached.py reads them).
function(ziz_unreached_link name lib)
  ziz_own_libraries(libs ${lib})
  set(objects "")
  foreach(l IN LISTS libs)
    list(APPEND objects $<TARGET_OBJECTS:${l}>)
  endforeach()
  set(check ${name}-unreached)
  add_executable(${check} EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp ${objects} ${libs_SOURCES})
  # Only the system libraries beside the objects: a library of the project's
  # own, shared, would keep every function it names alive. The installers
  # the libraries hand every program come in as sources, as in the program.
  target_include_directories(${check} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${check} PRIVATE ${libs_EXTERNAL} ziz_options ziz_coverage)
  ziz_use_pch(${check} lib)
  target_link_options(${check} PRIVATE -Wl,--gc-sections -Wl,--print-gc-sections)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${check})
  file(GENERATE OUTPUT ${base}.objects CONTENT "$<JOIN:${objects},\n>\n")
  # Before the machine's own link launcher, if it has one.
  set_target_properties(${check} PROPERTIES
    CXX_LINKER_LAUNCHER "${PROJECT_SOURCE_DIR}/scripts/unreached-link.sh;${base}.gc;${CMAKE_CXX_LINKER_LAUNCHER}")
  if(NOT CMAKE_CXX_LINKER_LAUNCHER)
    set_target_properties(${check} PROPERTIES
      CXX_LINKER_LAUNCHER "${PROJECT_SOURCE_DIR}/scripts/unreached-link.sh;${base}.gc")
  endif()
endfunction()
