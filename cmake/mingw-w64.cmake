# Cross build for 64-bit Windows with the MinGW-w64 compilers of a Debian host:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The programs are linked statically (C and C++ runtimes, threads, zlib), so the
# .exe files run on a Windows machine with nothing installed.  Wine, when there is
# one, is the emulator the tests run them with.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KQM_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Prefix of the MinGW-w64 tools")
set(CMAKE_C_COMPILER ${KQM_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${KQM_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${KQM_MINGW_PREFIX}-windres)

# Headers and libraries for the target (zlib from libz-mingw-w64-dev) live here;
# the host's own are never searched.
set(CMAKE_FIND_ROOT_PATH /usr/${KQM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib's static archive, so it is linked in rather than taken from zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
if(EXISTS /usr/${KQM_MINGW_PREFIX}/lib/libz.a)
  set(ZLIB_LIBRARY /usr/${KQM_MINGW_PREFIX}/lib/libz.a CACHE FILEPATH "zlib for the target")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(KQM_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KQM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KQM_WINE})
endif()
