# NEWS.md, read once: every release's version, date and items, for the
# configure step (the version check, the release date that stamps every
# generated file) and for packaging/news.cmake (the changelogs).
# NEWS.md: "## VERSION (YYYY-MM-DD)" starts a release, "- " an item, and lines
# indented by two blanks continue it; whatever comes before the first release
# is an introduction.
#
# As a script it prints the newest release's version and its date as seconds
# since 1970, for a shell that needs them before anything is configured:
#   cmake -DNEWS=NEWS.md -P cmake/News.cmake   →   1.0.1 1797120000
include_guard(GLOBAL)

# Days since 1970-01-01 of a Gregorian date (proleptic, year 1 onwards).
function(textdice_days_since_epoch year month day out)
  # Years start in March, so that February's length only ends one.
  set(y ${year})
  if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR shifted_month "(${month} + 9) % 12")
  math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# Reads NEWS into the caller's scope: news_count releases, news_versions and
# news_dates (YYYY-MM-DD) as lists, newest first, and news_items_<i> (i from
# 1) each item's lines joined by "\n", its semicolons (which would split a
# list) held as news_semicolon.
macro(textdice_read_news path)
  string(ASCII 31 news_semicolon)
  file(STRINGS "${path}" news_lines ENCODING UTF-8)
  set(news_count 0)
  set(news_versions)
  set(news_dates)
  set(news_item "")
  foreach(news_line IN LISTS news_lines)
    string(REPLACE ";" "${news_semicolon}" news_line "${news_line}")
    if(news_line MATCHES "^## ([0-9][0-9A-Za-z.+~-]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      textdice_news_end_item()
      math(EXPR news_count "${news_count} + 1")
      list(APPEND news_versions ${CMAKE_MATCH_1})
      list(APPEND news_dates ${CMAKE_MATCH_2})
      set(news_items_${news_count})
    elseif(news_count EQUAL 0)
      continue()
    elseif(news_line MATCHES "^## ")
      message(FATAL_ERROR "${path}: a release heading is \"## VERSION (YYYY-MM-DD)\", not \"${news_line}\"")
    elseif(news_line MATCHES "^- (.*)$")
      textdice_news_end_item()
      set(news_item "${CMAKE_MATCH_1}")
    elseif(news_line MATCHES "^  +(.*)$" AND NOT news_item STREQUAL "")
      string(APPEND news_item "\n${CMAKE_MATCH_1}")
    elseif(news_line STREQUAL "")
      textdice_news_end_item()
    else()
      message(FATAL_ERROR "${path}: a release lists items (\"- \"), not \"${news_line}\"")
    endif()
  endforeach()
  textdice_news_end_item()
  if(news_count EQUAL 0)
    message(FATAL_ERROR "${path} has no release")
  endif()
endmacro()

macro(textdice_news_end_item)
  if(NOT news_item STREQUAL "")
    list(APPEND news_items_${news_count} "${news_item}")
    set(news_item "")
  endif()
endmacro()

# The seconds since 1970 of a YYYY-MM-DD date at midnight UTC.
function(textdice_date_epoch date out)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" parts "${date}")
  textdice_days_since_epoch(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} days)
  math(EXPR seconds "${days} * 86400")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  textdice_read_news("${NEWS}")
  list(GET news_versions 0 version)
  list(GET news_dates 0 date)
  textdice_date_epoch(${date} epoch)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${version} ${epoch}")
endif()
