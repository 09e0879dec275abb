# cmake -DOUTPUT=FILE -DINPUTS="A|B" -P Concatenate.cmake: FILE holds the
# inputs one after another, the page's scripts as one for the generator.
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(text "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} part)
  string(APPEND text "${part}")
endforeach()
file(WRITE ${OUTPUT} "${text}")
