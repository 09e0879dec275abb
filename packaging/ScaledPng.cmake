# Pixel art grows without blur only by whole factors, each pixel becoming a
# square of pixels (ImageMagick's -sample); any other factor drops or doubles
# some rows and columns. Usable from any CMake tree:
#   include(${PROJECT_SOURCE_DIR}/packaging/ScaledPng.cmake)
#   textdice_scaled_png(${PROJECT_SOURCE_DIR}/ui/textdice.xpm 6 ${CMAKE_CURRENT_BINARY_DIR}/icon-192.png)
# adds a custom command whose OUTPUT is the PNG (RGBA, no time stamps), the
# picture FACTOR times as wide and high; a target must depend on the PNG.
find_program(TEXTDICE_IMAGEMAGICK NAMES convert magick)

function(textdice_scaled_png source factor output)
  if(NOT TEXTDICE_IMAGEMAGICK)
    message(FATAL_ERROR "${output} needs ImageMagick (install imagemagick)")
  endif()
  if(NOT factor MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "textdice_scaled_png: the factor is a whole number, not \"${factor}\"")
  endif()
  get_filename_component(folder "${output}" DIRECTORY)
  math(EXPR percent "${factor} * 100")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${TEXTDICE_IMAGEMAGICK} ${source} -sample ${percent}% -strip -define png:exclude-chunks=date,time
            PNG32:${output}
    DEPENDS ${source}
    COMMENT "Picture ${output}, ${factor} times the size"
    VERBATIM)
endfunction()
