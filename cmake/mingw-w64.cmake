# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads) against an unpacked Qt kit.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DPULTIMO_WINKIT_PREFIX=<kit folder> …
# The host's Qt 6 of the same version runs the build tools (moc, uic, rcc, lrelease).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

if(NOT PULTIMO_WINKIT_PREFIX)
    message(FATAL_ERROR "PULTIMO_WINKIT_PREFIX names no kit: scripts/test-windows unpacks one")
endif()
# Passed on to the compiler checks, which run with a toolchain file of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PULTIMO_WINKIT_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${PULTIMO_WINKIT_PREFIX})
set(CMAKE_PREFIX_PATH ${PULTIMO_WINKIT_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# pkg-config (libsodium) looks at the kit only, never at the host's own libraries.
set(ENV{PKG_CONFIG_LIBDIR} ${PULTIMO_WINKIT_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
