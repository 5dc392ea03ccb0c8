# The rows of packaging/targets, the table of the release's targets, as the
# toolchain files and the tests read them.

# rangedraw_target_row(NAME COLUMN...): sets RANGEDRAW_<COLUMN> to that cell
# of row NAME. A build that reads the table configures again at its next
# build after an edit of it, so that none keeps a row as it was. (A
# toolchain file is read for every try_compile project too, which takes the
# dependency with it and is thrown away.)
function(rangedraw_target_row name)
  cmake_path(SET table NORMALIZE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/targets)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  execute_process(COMMAND bash ${table} --row ${name} ${ARGN}
                  OUTPUT_VARIABLE row ERROR_VARIABLE error RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${error}")
  endif()
  string(REPLACE " " ";" row "${row}")
  foreach(column IN LISTS ARGN)
    list(POP_FRONT row cell)
    if(cell STREQUAL "-")
      set(cell "")
    endif()
    set(RANGEDRAW_${column} "${cell}" PARENT_SCOPE)
  endforeach()
endfunction()

# rangedraw_cross_target(COLUMN...): for a cross toolchain file, once it has
# set RANGEDRAW_TARGET: RANGEDRAW_TRIPLE and the COLUMNs of that row, and
# RANGEDRAW_TREE, the target's tree, where Debian's cross compilers keep its
# libraries and headers: /usr/TRIPLE. Libraries, headers and packages are
# found in that tree alone; programs (gzip, groff, the emulator) on the
# build machine.
macro(rangedraw_cross_target)
  rangedraw_target_row(${RANGEDRAW_TARGET} TRIPLE ${ARGN})
  set(RANGEDRAW_TREE /usr/${RANGEDRAW_TRIPLE})
  set(CMAKE_FIND_ROOT_PATH ${RANGEDRAW_TREE})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endmacro()
