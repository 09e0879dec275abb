# Pixel art grows without blur only by whole factors, each pixel becoming a
# square of pixels (ImageMagick's -sample); any other factor drops or doubles
# some rows and columns. Usable from any CMake tree:
#   include(${PROJECT_SOURCE_DIR}/packaging/ScaledPng.cmake)
#   textdice_scaled_png(${PROJECT_SOURCE_DIR}/ui/textdice.xpm 6 ${CMAKE_CURRENT_BINARY_DIR}/icon-192.png)
# adds a custom command whose OUTPUT is the PNG (RGBA, no time stamps), the
# picture FACTOR times as wide and high; a target must depend on the PNG. A
# fourth argument, a number of pixels, centres the picture on a transparent
# square that wide.
find_program(TEXTDICE_IMAGEMAGICK NAMES convert magick)

function(textdice_scaled_png source factor output)
  if(NOT TEXTDICE_IMAGEMAGICK)
    message(FATAL_ERROR "${output} needs ImageMagick (install imagemagick)")
  endif()
  if(NOT factor MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "textdice_scaled_png: the factor is a whole number, not \"${factor}\"")
  endif()
  set(canvas)
  if(ARGC GREATER 3)
    set(canvas -background none -gravity center -extent ${ARGV3}x${ARGV3})
  endif()
  get_filename_component(folder "${output}" DIRECTORY)
  math(EXPR percent "${factor} * 100")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${TEXTDICE_IMAGEMAGICK} ${source} -sample ${percent}% ${canvas} -strip
            -define png:exclude-chunks=date,time PNG32:${output}
    DEPENDS ${source}
    COMMENT "Picture ${output}, ${factor} times the size"
    VERBATIM)
endfunction()

# The program's icon SIZE pixels square, as textdice_scaled_png makes it, from
# whichever of its two pictures, ui/textdice-16.xpm (drawn for 16 pixels) or
# ui/textdice.xpm (32), has the larger whole multiple that fits, the more
# detailed one on a tie; centred where no multiple fills the square.
function(textdice_icon_png size output)
  set(filled 0)
  foreach(picture_picture_size textdice-16:16 textdice:32)
    string(REPLACE ":" ";" picture_picture_size ${picture_picture_size})
    list(GET picture_picture_size 0 picture)
    list(GET picture_picture_size 1 picture_size)
    math(EXPR factor "${size} / ${picture_size}")
    math(EXPR fills "${factor} * ${picture_size}")
    if(factor GREATER 0 AND fills GREATER_EQUAL filled)
      set(filled ${fills})
      set(chosen ${picture})
      set(chosen_factor ${factor})
    endif()
  endforeach()
  if(filled EQUAL 0)
    message(FATAL_ERROR "textdice_icon_png: no picture fits in ${size} pixels")
  endif()
  set(canvas)
  if(filled LESS size)
    set(canvas ${size})
  endif()
  textdice_scaled_png(${PROJECT_SOURCE_DIR}/ui/${chosen}.xpm ${chosen_factor} ${output} ${canvas})
endfunction()
