# Programs built for this machine get the hardening flags that Debian gives
# every package (dpkg-buildflags, all features): stack protector, fortified libc
# calls, format checks, read-only relocations and immediate binding, with stack
# clash and control-flow protection where the compiler has them. Debug
# builds are left alone for the debugger; sanitizer and fuzz builds too, since
# fortified calls bypass AddressSanitizer's checks; cross-builds too, since the
# flags are the build machine's.
option(TEXTDICE_HARDENING "Compile with the distribution's hardening flags (dpkg-buildflags)" ON)
find_program(TEXTDICE_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TEXTDICE_HARDENING OR NOT TEXTDICE_DPKG_BUILDFLAGS OR CMAKE_CROSSCOMPILING OR TEXTDICE_SANITIZE
   OR TEXTDICE_FUZZ)
  return()
endif()

# The build type chooses optimisation and debug information, not dpkg; and
# the source folder's path is mapped by CMakeLists.txt, since dpkg drops its
# own map for a path with blanks or non-ASCII characters.
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath"
            "DEB_${kind}_MAINT_STRIP=-g -O2"
            ${TEXTDICE_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(textdice_${kind} UNIX_COMMAND "${flags}")
endforeach()
# Newer dpkg adds these two on x86-64 as well; Debian 12's does not yet.
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "textdice_has${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported} AND NOT flag IN_LIST textdice_CXXFLAGS)
    list(APPEND textdice_CXXFLAGS ${flag})
  endif()
endforeach()
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${textdice_CPPFLAGS};${textdice_CXXFLAGS}>")
add_link_options("$<$<NOT:$<CONFIG:Debug>>:${textdice_LDFLAGS}>")
# Packages are made from hardened builds only.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(TEXTDICE_HARDENED ON)
endif()
string(JOIN " " flags ${textdice_CPPFLAGS} ${textdice_CXXFLAGS} ${textdice_LDFLAGS})
message(STATUS "Hardening flags: ${flags}")
