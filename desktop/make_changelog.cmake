# Writes the Debian changelog of the package from the NEWS file, compressed as Debian
# wants it (gzip -9n: no name, no time stamp, so the same NEWS gives the same bytes).
#   cmake -DNEWS=... -DMAINTAINER="Name <address>" -DGZIP=gzip -DOUTPUT=changelog.gz
#         -P make_changelog.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
trovela_read_news(${NEWS})

# The day of the week of a date, for the changelog's RFC 5322 date (Sakamoto's method).
function(rfc5322_date date out)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _ "${date}")
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR m "${month} - 1")
  list(GET offsets ${m} offset)
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${m} month_name)
  if(day LESS 10)
    set(day "0${day}")
  endif()
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

set(changelog "")
foreach(i IN LISTS NEWS_RELEASES)
  if(i GREATER 0)
    string(APPEND changelog "\n")
  endif()
  string(APPEND changelog "trovela (${NEWS_VERSION_${i}}) unstable; urgency=medium\n\n")
  foreach(j IN LISTS NEWS_ITEMS_${i})
    # "- " becomes "  * ", and its continuation lines move in by as much.
    string(REGEX REPLACE "^- " "  * " entry "${NEWS_ITEM_${i}_${j}}")
    string(REPLACE "\n  " "\n    " entry "${entry}")
    string(APPEND changelog "${entry}\n")
  endforeach()
  rfc5322_date(${NEWS_DATE_${i}} date)
  string(APPEND changelog "\n -- ${MAINTAINER}  ${date}\n")
endforeach()

get_filename_component(plain ${OUTPUT} NAME_WLE)
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(WRITE ${folder}/${plain} "${changelog}")
execute_process(COMMAND ${GZIP} -9n -c ${folder}/${plain} OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GZIP} failed on ${folder}/${plain}")
endif()
