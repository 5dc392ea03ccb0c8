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

# rangedraw_cross_target(TOOLCHAIN-FILE COLUMN...): for a cross toolchain
# file, whose name without .cmake is its row, so that a file copied under
# another name builds that name's row: RANGEDRAW_TARGET, the row's name;
# RANGEDRAW_TRIPLE, RANGEDRAW_PACKAGES and the COLUMNs of that row; and
# RANGEDRAW_TREE, the target's tree, where Debian's cross compilers keep its
# libraries and headers: /usr/TRIPLE. Libraries, headers and packages are
# found in that tree alone; programs (gzip, groff, the emulator) on the
# build machine.
macro(rangedraw_cross_target toolchain)
  get_filename_component(rangedraw_row "${toolchain}" NAME_WLE)
  # A RANGEDRAW_TARGET of another row, set by a toolchain file copied from
  # another or given on the command line, would build one row's program
  # under the other's name.
  if(DEFINED RANGEDRAW_TARGET AND NOT RANGEDRAW_TARGET STREQUAL rangedraw_row)
    message(FATAL_ERROR "rangedraw: ${toolchain} is the toolchain file of the row "
                        "${rangedraw_row} of packaging/targets, but RANGEDRAW_TARGET is "
                        "${RANGEDRAW_TARGET}: a toolchain file's row is its name, so leave "
                        "RANGEDRAW_TARGET unset")
  endif()
  set(RANGEDRAW_TARGET ${rangedraw_row})
  rangedraw_target_row(${RANGEDRAW_TARGET} TRIPLE PACKAGES ${ARGN})
  if(NOT RANGEDRAW_TRIPLE)
    message(FATAL_ERROR "rangedraw: ${toolchain}: the row ${RANGEDRAW_TARGET} of "
                        "packaging/targets has no TRIPLE, so it is built by this machine's "
                        "own compiler, with no toolchain file")
  endif()
  set(RANGEDRAW_TREE /usr/${RANGEDRAW_TRIPLE})
  set(CMAKE_FIND_ROOT_PATH ${RANGEDRAW_TREE})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endmacro()

# rangedraw_package(<out> <regex>): <out> is the package of the row that
# rangedraw_cross_target read, of its PACKAGES, whose name matches <regex>.
function(rangedraw_package out regex)
  string(REPLACE "," ";" packages "${RANGEDRAW_PACKAGES}")
  list(FILTER packages INCLUDE REGEX "${regex}")
  list(JOIN packages " " packages)
  set(${out} "${packages}" PARENT_SCOPE)
endfunction()

# rangedraw_cross_compilers(SUFFIX): the C and C++ compilers of the row that
# rangedraw_cross_target read, TRIPLE-gcc and TRIPLE-g++ with SUFFIX, or a
# stop that names the row's package of them (of its PACKAGES, the one that
# starts with g++-), which is all a builder who lacks them needs.
macro(rangedraw_cross_compilers suffix)
  foreach(rangedraw_driver g++ gcc)
    set(rangedraw_compiler ${RANGEDRAW_TRIPLE}-${rangedraw_driver}${suffix})
    find_program(rangedraw_found ${rangedraw_compiler} NO_CACHE)
    if(NOT rangedraw_found)
      rangedraw_package(rangedraw_needs "^g[+][+]-")
      message(FATAL_ERROR "rangedraw: the row ${RANGEDRAW_TARGET} of packaging/targets has the "
                          "TRIPLE ${RANGEDRAW_TRIPLE}, whose compiler ${rangedraw_compiler} is "
                          "not installed (Debian: apt-get install ${rangedraw_needs})")
    endif()
  endforeach()
  set(CMAKE_C_COMPILER ${RANGEDRAW_TRIPLE}-gcc${suffix})
  set(CMAKE_CXX_COMPILER ${RANGEDRAW_TRIPLE}-g++${suffix})
endmacro()
