# Makes the release history that packages and software centres show from
# NEWS.md, so that it is written once:
#   cmake -DNEWS=NEWS.md -DOUTPUT=FILE -DFORMAT=debian -DSOURCE=NAME -DMAINTAINER="NAME <ADDRESS>" -P news.cmake
#   cmake -DNEWS=NEWS.md -DOUTPUT=FILE -DFORMAT=appstream -DTEMPLATE=FILE.in -P news.cmake
# FORMAT=debian writes a Debian changelog; FORMAT=appstream writes TEMPLATE
# with @RELEASES@ replaced by its <release> elements.
# NEWS.md's form is read by cmake/News.cmake.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/News.cmake)

function(xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

textdice_read_news("${NEWS}")
set(result "")
math(EXPR last "${news_count} - 1")
foreach(index RANGE ${last})
  list(GET news_versions ${index} version)
  list(GET news_dates ${index} date)
  math(EXPR number "${index} + 1")
  if(FORMAT STREQUAL "debian")
    string(APPEND result "${SOURCE} (${version}) unstable; urgency=medium\n\n")
    foreach(entry IN LISTS news_items_${number})
      string(REPLACE "${news_semicolon}" ";" entry "${entry}")
      string(REPLACE "\n" "\n    " entry "${entry}")
      string(APPEND result "  * ${entry}\n")
    endforeach()
    string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" parts "${date}")
    textdice_days_since_epoch(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} days)
    math(EXPR dow "(${days} + 4) % 7") # 1970-01-01 was a Thursday
    set(day_names Sun Mon Tue Wed Thu Fri Sat)
    list(GET day_names ${dow} day_name)
    set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR month_index "${CMAKE_MATCH_2} - 1")
    list(GET month_names ${month_index} month_name)
    string(APPEND result
           "\n -- ${MAINTAINER}  ${day_name}, ${CMAKE_MATCH_3} ${month_name} ${CMAKE_MATCH_1} 00:00:00 +0000\n\n")
  elseif(FORMAT STREQUAL "appstream")
    string(APPEND result "    <release version=\"${version}\" date=\"${date}\">\n"
           "      <description>\n        <ul>\n")
    foreach(entry IN LISTS news_items_${number})
      string(REPLACE "${news_semicolon}" ";" entry "${entry}")
      string(REPLACE "\n" " " entry "${entry}")
      xml_escape("${entry}" entry)
      string(APPEND result "          <li>${entry}</li>\n")
    endforeach()
    string(APPEND result "        </ul>\n      </description>\n    </release>\n")
  else()
    message(FATAL_ERROR "FORMAT is debian or appstream, not \"${FORMAT}\"")
  endif()
endforeach()

if(FORMAT STREQUAL "appstream")
  file(READ "${TEMPLATE}" template)
  string(STRIP "${result}" result)
  string(REPLACE "@RELEASES@" "${result}" result "${template}")
else()
  string(STRIP "${result}" result)
  string(APPEND result "\n")
endif()
file(WRITE "${OUTPUT}" "${result}")
