# The static analysers as tests (label lint), each in the tree whose compile
# commands suit it: clang's sanitizer tree for the sources built on Linux, the
# fuzz tree for the fuzz targets, and the cross tree for Windows' own sources,
# read by clang as the cross compiler's target with its C++ library's headers.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(textdice_lint ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/lint.py)
set(textdice_lint_tests)
if(CMAKE_CROSSCOMPILING AND WIN32)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE libgcc
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  get_filename_component(cxx_headers "${libgcc}" DIRECTORY)
  set(cxx_headers ${cxx_headers}/include/c++)
  add_test(NAME lint_clang_tidy
           COMMAND ${textdice_lint} tidy ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                   "^ui/win32/|^tests/win32_|_win32\\.cpp$" --target=x86_64-w64-mingw32 -isystem${cxx_headers}
                   -isystem${cxx_headers}/x86_64-w64-mingw32)
  list(APPEND textdice_lint_tests lint_clang_tidy)
elseif(TEXTDICE_FUZZ)
  add_test(NAME lint_clang_tidy_fuzz COMMAND ${textdice_lint} tidy ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} "^fuzz/")
  list(APPEND textdice_lint_tests lint_clang_tidy_fuzz)
elseif(TEXTDICE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_test(NAME lint_clang_format COMMAND ${textdice_lint} format ${PROJECT_SOURCE_DIR})
  add_test(NAME lint_clang_tidy COMMAND ${textdice_lint} tidy ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} "^(?!fuzz/)")
  add_test(NAME lint_cppcheck COMMAND ${textdice_lint} cppcheck ${PROJECT_SOURCE_DIR})
  list(APPEND textdice_lint_tests lint_clang_format lint_clang_tidy lint_cppcheck)
endif()
if(textdice_lint_tests)
  # clang-tidy reads every translation unit: half an hour and more on a
  # machine whose cores are all busy.
  set_tests_properties(${textdice_lint_tests} PROPERTIES LABELS lint TIMEOUT 5400)
endif()
