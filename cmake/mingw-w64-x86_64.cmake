# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model), e.g.
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTESSOLAN_GUI=OFF
# or, with the window, -DTESSOLAN_WIN_QT="$(scripts/windows-qt | tail -1)" instead of -DTESSOLAN_GUI=OFF.
# scripts/windows-test does this, builds the core, the command line and the core tests, and runs
# them under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSOLAN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSOLAN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSOLAN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSOLAN_MINGW_PREFIX}-windres)

# Only the mingw tree is searched for libraries, headers and packages, so nothing of the Linux
# system slips into the build. Header-only packages are staged by cmake/windows_cross_deps.cmake.
set(CMAKE_FIND_ROOT_PATH /usr/${TESSOLAN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The window: TESSOLAN_WIN_QT names the Qt that scripts/windows-qt built for mingw. Its prefix joins
# the search root, and the host's Qt of the same version lends its tools (moc, rcc, uic).
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSOLAN_WIN_QT)
if(TESSOLAN_WIN_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TESSOLAN_WIN_QT})
  list(APPEND CMAKE_PREFIX_PATH ${TESSOLAN_WIN_QT})
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
else()
  # Self-contained executables: no libstdc++, libgcc or winpthread DLLs to ship beside them. With
  # Qt's DLLs, which use those DLLs, the programs share them instead: one C++ runtime per process.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Test executables run under Wine when ctest is used on this build; test discovery waits for ctest
# so that building never needs Wine.
find_program(TESSOLAN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TESSOLAN_WINE64 NAMES wine64)
if(TESSOLAN_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSOLAN_WINE64})
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
