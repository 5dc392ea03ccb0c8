# The release's date and notes come from the newest entry of NEWS.md, whose
# heading reads "## VERSION (YYYY-MM-DD)". The entry must be for the
# project's version, so that no release goes out without its notes.

# Sets RANGEDRAW_RELEASE_DATE (YYYY-MM-DD), RANGEDRAW_RELEASE_EPOCH (its
# midnight UTC in seconds since the epoch), RANGEDRAW_RELEASE_DATE_RFC2822 and
# RANGEDRAW_RELEASE_NOTES (the entry's lines in Debian changelog form).
function(rangedraw_read_news news)
  file(READ "${news}" text)
  if(NOT text MATCHES "\n## ([^ \n]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)\n")
    message(FATAL_ERROR "${news}: no heading of the form '## VERSION (YYYY-MM-DD)'")
  endif()
  set(version ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_2})
  set(month ${CMAKE_MATCH_3})
  set(day ${CMAKE_MATCH_4})
  set(heading_match "${CMAKE_MATCH_0}")
  # The date goes into the changelog, the manual page and every time stamp
  # of the release, so it must be one that exists.
  math(EXPR m "${month}")
  math(EXPR d "${day}")
  set(month_days 31 28 31 30 31 30 31 31 30 31 30 31)
  if(m GREATER_EQUAL 1 AND m LESS_EQUAL 12)
    math(EXPR i "${m} - 1")
    list(GET month_days ${i} last)
    math(EXPR by4 "${year} % 4")
    math(EXPR by100 "${year} % 100")
    math(EXPR by400 "${year} % 400")
    if(m EQUAL 2 AND ((by4 EQUAL 0 AND NOT by100 EQUAL 0) OR by400 EQUAL 0))
      set(last 29)
    endif()
  else()
    set(last 0)
  endif()
  if(d LESS 1 OR d GREATER last)
    message(FATAL_ERROR "${news}: the newest entry's date ${year}-${month}-${day} is no real date")
  endif()
  if(NOT version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${news}: the newest entry is for ${version}, but the project's "
                        "version is ${PROJECT_VERSION}; add an entry for ${PROJECT_VERSION}")
  endif()

  # The entry runs from after its heading to the next heading.
  string(FIND "${text}" "${heading_match}" start)
  string(LENGTH "${heading_match}" heading)
  math(EXPR start "${start} + ${heading}")
  string(SUBSTRING "${text}" ${start} -1 body)
  string(FIND "${body}" "\n## " end)
  string(SUBSTRING "${body}" 0 ${end} body)
  string(STRIP "${body}" body)
  # Markdown items ("- ", continued with two blanks) become changelog items.
  string(REPLACE "`" "" body "${body}")
  string(REGEX REPLACE "\n  " "\n    " body "\n${body}")
  string(REGEX REPLACE "\n- " "\n  * " body "${body}")
  string(REGEX REPLACE "^\n" "" body "${body}")

  # Days since 1970-01-01 (Hinnant's days_from_civil), for time stamps.
  set(y ${year})
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR shifted "${m} + 9")
  else()
    math(EXPR shifted "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${shifted} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR epoch "(${era} * 146097 + ${doe} - 719468) * 86400")

  # Day of the week by Sakamoto's method, for the changelog's RFC 2822 date.
  set(y ${year})
  if(m LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR i "${m} - 1")
  list(GET offsets ${i} t)
  math(EXPR dow "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${t} + ${d}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${dow} weekday)
  list(GET months ${i} month_name)

  set(RANGEDRAW_RELEASE_DATE "${year}-${month}-${day}" PARENT_SCOPE)
  set(RANGEDRAW_RELEASE_EPOCH "${epoch}" PARENT_SCOPE)
  set(RANGEDRAW_RELEASE_DATE_RFC2822 "${weekday}, ${d} ${month_name} ${year} 00:00:00 +0000"
      PARENT_SCOPE)
  set(RANGEDRAW_RELEASE_NOTES "${body}" PARENT_SCOPE)
endfunction()

# As a script, prints the release date and its epoch:
#   cmake -DNEWS=NEWS.md -DPROJECT_VERSION=1.1.0 -P cmake/News.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  rangedraw_read_news("${NEWS}")
  message("${RANGEDRAW_RELEASE_DATE} ${RANGEDRAW_RELEASE_EPOCH}")
endif()
