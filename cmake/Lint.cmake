# The static analysers as tests (label lint), each in the tree whose compile
# commands suit it: clang's sanitizer tree for the sources built on Linux, the
# fuzz tree for the fuzz targets, and the cross tree for Windows' own sources,
# read by clang as the cross compiler's target with its C++ library's headers.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(textdice_lint ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/lint.py)
# Each with its time limit: a few times what it takes on two busy cores
# (clang-tidy reads every translation unit with its headers: minutes).
# textdice_lint_test(NAME TIMEOUT COMMAND...)
function(textdice_lint_test name timeout)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS lint TIMEOUT ${timeout})
endfunction()
if(CMAKE_CROSSCOMPILING AND WIN32)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE libgcc
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  get_filename_component(cxx_headers "${libgcc}" DIRECTORY)
  set(cxx_headers ${cxx_headers}/include/c++)
  textdice_lint_test(lint_clang_tidy 1200 ${textdice_lint} tidy ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                     "^ui/win32/|^tests/win32_|_win32\\.cpp$" --target=x86_64-w64-mingw32 -isystem${cxx_headers}
                     -isystem${cxx_headers}/x86_64-w64-mingw32)
elseif(TEXTDICE_FUZZ)
  textdice_lint_test(lint_clang_tidy_fuzz 600 ${textdice_lint} tidy ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} "^fuzz/")
elseif(TEXTDICE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  textdice_lint_test(lint_clang_format 300 ${textdice_lint} format ${PROJECT_SOURCE_DIR})
  textdice_lint_test(lint_clang_tidy 1800 ${textdice_lint} tidy ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} "^(?!fuzz/)")
  textdice_lint_test(lint_cppcheck 600 ${textdice_lint} cppcheck ${PROJECT_SOURCE_DIR})
endif()
