# The release's date and notes come from the newest entry of NEWS.md, whose
# heading reads "## VERSION (YYYY-MM-DD)". The entry must be for the
# project's version, so that no release goes out without its notes.

# Sets RANGEDRAW_RELEASE_DATE (YYYY-MM-DD), RANGEDRAW_RELEASE_DATE_RFC2822 and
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
  if(NOT version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${news}: the newest entry is for ${version}, but the project's "
                        "version is ${PROJECT_VERSION}; add an entry for ${PROJECT_VERSION}")
  endif()

  # The entry runs from after its heading to the next heading.
  string(FIND "${text}" "${CMAKE_MATCH_0}" start)
  string(LENGTH "${CMAKE_MATCH_0}" heading)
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

  # Day of the week by Sakamoto's method, for the changelog's RFC 2822 date.
  math(EXPR m "${month}")
  math(EXPR d "${day}")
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
  set(RANGEDRAW_RELEASE_DATE_RFC2822 "${weekday}, ${d} ${month_name} ${year} 00:00:00 +0000"
      PARENT_SCOPE)
  set(RANGEDRAW_RELEASE_NOTES "${body}" PARENT_SCOPE)
endfunction()
