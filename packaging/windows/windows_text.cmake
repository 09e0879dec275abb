# Writes text as Notepad of every Windows version reads it: UTF-8 with a byte
# order mark, and CR LF. @VERSION@ in the inputs becomes VERSION. Given several
# inputs with TITLES, it writes a notices file: each input under its title.
#   cmake -DINPUTS=a;b -DOUTPUT=out -DVERSION=1.0 [-DTITLES=x;y] -P windows_text.cmake
cmake_minimum_required(VERSION 3.25)
set(text "")
if(TITLES)
  list(LENGTH INPUTS count)
  math(EXPR last "${count} - 1")
  string(CONCAT text "textdice ${VERSION} for Windows: notices of what is built into it\n\n"
           "Besides textdice's own code (LICENSE.txt), textdice.exe and textdice-roll.exe\n"
           "contain parts of the following, which the compiler links into every program.\n"
           "Their copyright notices and licences follow, each as the Debian package that\n"
           "the programs were built with records it.\n\n")
  foreach(i RANGE ${last})
    list(GET TITLES ${i} title)
    string(APPEND text "  - ${title}\n")
  endforeach()
  foreach(i RANGE ${last})
    list(GET TITLES ${i} title)
    list(GET INPUTS ${i} input)
    file(READ "${input}" part)
    string(APPEND text "\n\n======================================================================\n"
           "${title}\n======================================================================\n\n${part}")
  endforeach()
else()
  file(READ "${INPUTS}" text)
  string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom) # the byte order mark
file(WRITE "${OUTPUT}" "${bom}${text}")
