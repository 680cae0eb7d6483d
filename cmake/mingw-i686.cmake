# Cross build for 32-bit Windows with the mingw-w64 i686 compilers (POSIX thread model, which
# GoogleTest needs). Programs are linked statically so they need no DLLs beyond the system's,
# and CTest runs them under Wine through tests/harness/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
# i686 makes cmake/Flags.cmake add -msse2 -mfpmath=sse.
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The Wine prefix lives in the top build directory and is created on first use.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../tests/harness/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
