# cmake -DOUTPUT=FILE -DINPUTS="A|B" -P Concatenate.cmake: FILE holds the
# inputs one after another, the page's scripts as one for the generator,
# without their comment lines and indentation, which the page's reader never
# sees (the scripts keep no text across lines, so no string changes).
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(text "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} part)
  string(APPEND text "\n${part}")
endforeach()
string(REGEX REPLACE "\n[ ]*//[^\n]*" "" text "${text}")
string(REGEX REPLACE "\n[ ]+" "\n" text "${text}")
string(REGEX REPLACE "^\n" "" text "${text}")
file(WRITE ${OUTPUT} "${text}")
