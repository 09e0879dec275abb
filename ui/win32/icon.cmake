# The icon of every Windows program, textdice.ico: the Linux icons' pictures
# (packaging/ScaledPng.cmake) in each size that Windows shows, 32-bit colour
# with alpha, the 256-pixel one stored as PNG as Windows keeps its large ones.
# Including this file defines the resource library textdice_win32_icon (once)
# and TEXTDICE_WINDOWS_ICON, the .ico's path; a program links the library:
#   include(${PROJECT_SOURCE_DIR}/ui/win32/icon.cmake)
#   target_link_libraries(PROGRAM PRIVATE textdice_win32_icon)
set(TEXTDICE_WINDOWS_ICON "${PROJECT_BINARY_DIR}/ui/win32/textdice.ico")
if(TARGET textdice_win32_icon)
  return()
endif()
include("${PROJECT_SOURCE_DIR}/packaging/ScaledPng.cmake")
find_program(TEXTDICE_ICOTOOL icotool REQUIRED DOC "icoutils' icotool, for the programs' icon")

set(pngs)
set(images) # icotool's arguments
foreach(size 16 20 24 32 40 48 64 256)
  set(png "${CMAKE_CURRENT_BINARY_DIR}/icon/${size}.png")
  textdice_icon_png(${size} "${png}")
  list(APPEND pngs "${png}")
  if(size LESS 256)
    list(APPEND images "${png}")
  else()
    list(APPEND images "--raw=${png}")
  endif()
endforeach()
add_custom_command(OUTPUT "${TEXTDICE_WINDOWS_ICON}"
                   COMMAND "${TEXTDICE_ICOTOOL}" --create --bit-depth=32 "--output=${TEXTDICE_WINDOWS_ICON}" ${images}
                   DEPENDS ${pngs}
                   COMMENT "The icon textdice.ico, in every size"
                   VERBATIM)

set(rc "${CMAKE_CURRENT_BINARY_DIR}/textdice_icon.rc")
configure_file("${PROJECT_SOURCE_DIR}/ui/win32/icon.rc.in" "${rc}" @ONLY)
set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${TEXTDICE_WINDOWS_ICON};${PROJECT_SOURCE_DIR}/ui/win32/resource.h")
add_library(textdice_win32_icon OBJECT "${rc}" "${TEXTDICE_WINDOWS_ICON}")
target_include_directories(textdice_win32_icon PRIVATE "${PROJECT_SOURCE_DIR}/ui/win32")
