# 64-bit Windows programs from Debian's mingw-w64, POSIX threads variant
# (std::thread and std::mutex through winpthreads). Programs and tests are
# linked statically, so that each .exe needs only the system's DLLs; test
# programs run under Wine in a prefix of the build tree's own.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZIZ_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZIZ_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZIZ_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZIZ_MINGW_TRIPLE}-windres)

# Libraries and headers of the target only: the mingw-w64 packages and the
# libraries that scripts/windows-libs.sh cross-builds into the build tree,
# shared by the Windows presets.
get_filename_component(ZIZ_WINDOWS_LIBS ${CMAKE_CURRENT_LIST_DIR}/../build/windows-libs ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${ZIZ_MINGW_TRIPLE} ${ZIZ_WINDOWS_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The main thread reserves 8 MiB of stack, as on Linux: the depth bounds of
# recursion over input are chosen for that, and Windows gives 2 MiB by default.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--stack,8388608")

set(ZIZ_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "The Wine prefix the test programs run in")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ${ZIZ_WINE_PREFIX})
