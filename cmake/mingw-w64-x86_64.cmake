# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which C++ threads and Qt need). Used to build the Windows Qt and, chained
# from that Qt's own toolchain file, the program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KENMEI_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KENMEI_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KENMEI_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KENMEI_MINGW_TRIPLET}-windres)

# Headers and libraries from the mingw sysroot only (and from any prefix the
# caller adds, such as the Windows Qt); programs from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KENMEI_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests built for Windows run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
