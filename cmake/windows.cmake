# The libraries of the Windows build, all from Debian: zlib from its mingw-w64
# package, the header-only libraries from their Debian packages, GoogleTest
# from the source that libgtest-dev installs, and every other compiled library
# from the prefix that scripts/windows-libs.sh cross-builds into the build
# tree (found through CMAKE_FIND_ROOT_PATH).

# Static archives over import libraries (the platform's defaults prefer the
# latter, and are set after the toolchain file).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
# Cross-built by scripts/windows-libs.sh; named as the Linux build's
# pkg-config target so that the libraries link it alike. The script builds
# what the prefix lacks (minutes, in a fresh checkout) and is quick when
# everything is there, so every configure runs it.
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/windows-libs.sh ${ZIZ_WINDOWS_LIBS}
                WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} RESULT_VARIABLE ziz_windows_libs_result)
if(NOT ziz_windows_libs_result EQUAL 0)
  message(FATAL_ERROR "scripts/windows-libs.sh ${ZIZ_WINDOWS_LIBS} failed (${ziz_windows_libs_result})")
endif()
find_path(ZIZ_LIBDEFLATE_INCLUDE libdeflate.h REQUIRED)
find_library(ZIZ_LIBDEFLATE_LIBRARY deflate REQUIRED)
add_library(PkgConfig::LIBDEFLATE INTERFACE IMPORTED)
target_include_directories(PkgConfig::LIBDEFLATE SYSTEM INTERFACE ${ZIZ_LIBDEFLATE_INCLUDE})
target_link_libraries(PkgConfig::LIBDEFLATE INTERFACE ${ZIZ_LIBDEFLATE_LIBRARY})
find_path(ZIZ_PCRE2_INCLUDE pcre2.h REQUIRED)
find_library(ZIZ_PCRE2_LIBRARY NAMES pcre2-8-static pcre2-8 REQUIRED)
add_library(PkgConfig::PCRE2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::PCRE2 SYSTEM INTERFACE ${ZIZ_PCRE2_INCLUDE})
target_compile_definitions(PkgConfig::PCRE2 INTERFACE PCRE2_STATIC)
target_link_libraries(PkgConfig::PCRE2 INTERFACE ${ZIZ_PCRE2_LIBRARY})
find_path(ZIZ_NETTLE_INCLUDE nettle/md5.h REQUIRED)
find_library(ZIZ_NETTLE_LIBRARY nettle REQUIRED)
add_library(PkgConfig::NETTLE INTERFACE IMPORTED)
target_include_directories(PkgConfig::NETTLE SYSTEM INTERFACE ${ZIZ_NETTLE_INCLUDE})
target_link_libraries(PkgConfig::NETTLE INTERFACE ${ZIZ_NETTLE_LIBRARY})
# Installed as include/qrcodegen/qrcodegen.hpp, as Debian's package has it.
find_path(ZIZ_QRCODEGEN_INCLUDE qrcodegen/qrcodegen.hpp REQUIRED)
find_library(ZIZ_QRCODEGEN_LIBRARY qrcodegencpp REQUIRED)
add_library(ziz_qrcodegen INTERFACE IMPORTED)
target_include_directories(ziz_qrcodegen SYSTEM INTERFACE ${ZIZ_QRCODEGEN_INCLUDE})
target_link_libraries(ziz_qrcodegen INTERFACE ${ZIZ_QRCODEGEN_LIBRARY})

# Header-only libraries are reached through a folder of their own, so that
# /usr/include (the host's C library) never joins the target's include path.
set(ZIZ_WINDOWS_HEADERS ${CMAKE_BINARY_DIR}/windows-headers)
file(MAKE_DIRECTORY ${ZIZ_WINDOWS_HEADERS})
foreach(dir IN ITEMS nlohmann tsl)
  if(EXISTS /usr/include/${dir} AND NOT EXISTS ${ZIZ_WINDOWS_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${ZIZ_WINDOWS_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()

# Compiled once (scripts/windows-libs.sh), not header-only: header-only, every
# file that formats a text compiles all of the formatter's code again.
find_path(ZIZ_FMT_INCLUDE fmt/format.h REQUIRED)
find_library(ZIZ_FMT_LIBRARY fmt REQUIRED)
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${ZIZ_FMT_INCLUDE})
target_link_libraries(fmt::fmt INTERFACE ${ZIZ_FMT_LIBRARY})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${ZIZ_WINDOWS_HEADERS})
if(EXISTS ${ZIZ_WINDOWS_HEADERS}/tsl)
  add_library(tsl::ordered_map INTERFACE IMPORTED)
  target_include_directories(tsl::ordered_map SYSTEM INTERFACE ${ZIZ_WINDOWS_HEADERS})
endif()

if(ZIZ_TESTS)
  set(ZIZ_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, as libgtest-dev installs it")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${ZIZ_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(t IN ITEMS gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${t})
      add_library(GTest::${t} ALIAS ${t})
    endif()
  endforeach()
  include(GoogleTest)
  enable_testing()
endif()
