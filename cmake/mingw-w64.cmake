# Cross-compiles the Windows build with MinGW-w64 (Debian: g++-mingw-w64-x86-64-posix) and runs
# what it builds, the tests included, under Wine (Debian: wine, wine64).
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KALVORETH_MINGW_PREFIX x86_64-w64-mingw32)
# The posix-threads variant, where installed: its C++ library has std::thread and std::mutex.
find_program(CMAKE_CXX_COMPILER NAMES ${KALVORETH_MINGW_PREFIX}-g++-posix ${KALVORETH_MINGW_PREFIX}-g++
             REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${KALVORETH_MINGW_PREFIX}-gcc-posix ${KALVORETH_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${KALVORETH_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KALVORETH_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program stands alone: no MinGW runtime DLL beside it, only Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Wine runs the tests. It keeps its Windows installation (the prefix) in the build folder, so a
# build never touches the user's own prefix, and says nothing on its debug channels. Mono and
# Gecko are left out: setting up a prefix would otherwise offer to download them. No display is
# passed on: nothing a test runs may open a window and wait for a person.
find_program(KALVORETH_WINE NAMES wine wine64)
if(KALVORETH_WINE)
  set(KALVORETH_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "Wine prefix in which the tests run")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env -u DISPLAY -u WAYLAND_DISPLAY "WINEPREFIX=${KALVORETH_WINEPREFIX}" WINEDEBUG=-all
          "WINEDLLOVERRIDES=mscoree,mshtml=" sh ${CMAKE_CURRENT_LIST_DIR}/run-in-wine.sh ${KALVORETH_WINE})
endif()
