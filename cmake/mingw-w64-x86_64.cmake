# Cross-builds the Windows edition (64-bit) with Debian's mingw-w64, the
# posix-thread variant: GoogleTest needs std::thread and std::mutex.
#   cmake -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Tests run under Wine (wine64), which CTest puts before each test command.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(textdice_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${textdice_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${textdice_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${textdice_mingw}-windres)

# Libraries come from the mingw tree only; programs (the icon converter) and
# the header-only utfcpp from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${textdice_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# Debian keeps utfcpp's CMake files in the build machine's multiarch folder.
list(APPEND CMAKE_PREFIX_PATH "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake")

# Every program links the C and C++ runtimes (and winpthread) statically, so
# that an .exe needs no DLL beside it. No link time in its header: two builds
# of one source give the same .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
# A release .exe carries no symbols: it is what the ZIP ships.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Debian's wine64 lives outside PATH.
find_program(textdice_wine NAMES wine64 wine HINTS /usr/lib/wine)
if(textdice_wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${textdice_wine})
endif()
