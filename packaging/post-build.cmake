# Run by cpack after it has made a package: evens out what CPack's Debian
# generator leaves to the machine, then copies the package into dist/.
#
# CPack 3.25 counts the sizes that the file system gives its folders into
# Installed-Size (4096 each on ext4, far less on tmpfs), and gives the
# members of the .deb's ar container the modes that the umask left on its
# temporary files. So the control member gets the size as dpkg-gencontrol
# reckons it (each file in whole KiB, each folder 1 KiB), and the container
# is written afresh with fixed owner, mode and time; the data member is kept
# as CPack made it.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{LC_ALL} C)

include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)

# Lists the members of the archive in their order.
function(list_archive out archive)
  execute_process(COMMAND "${RANGEDRAW_CMAKE}" -E tar tf "${archive}" OUTPUT_VARIABLE names
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("cannot list ${archive}")
  endif()
  string(STRIP "${names}" names)
  string(REPLACE "\n" ";" names "${names}")
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(even_out_deb deb)
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/deb-members")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}/control" "${work}/data")
  list_archive(members "${deb}")
  if(NOT members MATCHES "^debian-binary;control\\.tar\\.gz;data\\.tar\\.[a-z]+$")
    fail("${deb} holds '${members}', not debian-binary, control.tar.gz, data.tar.*")
  endif()
  run("${work}" "${RANGEDRAW_CMAKE}" -E tar xf "${deb}")
  list(GET members 2 data)
  run("${work}/data" "${RANGEDRAW_CMAKE}" -E tar xf "../${data}")
  run("${work}/control" "${RANGEDRAW_CMAKE}" -E tar xf ../control.tar.gz)

  set(kib 0)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${work}/data/*")
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK "${entry}" OR IS_DIRECTORY "${entry}")
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE "${entry}" size)
      math(EXPR kib "${kib} + (${size} + 1023) / 1024")
    endif()
  endforeach()
  file(READ "${work}/control/control" control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" fixed
                       "${control}")
  if(fixed STREQUAL control AND NOT control MATCHES "\nInstalled-Size: ${kib}\n")
    fail("no Installed-Size field in the control file of ${deb}")
  endif()
  file(WRITE "${work}/control/control" "${fixed}")

  list_archive(control_members "${work}/control.tar.gz")
  file(REMOVE "${work}/control.tar.gz")
  # CPack's order and owner names kept, only the times and modes evened out.
  tar_gz("${work}/control" "${work}/control.tar.gz" OWNER --owner=root:0 --group=root:0
         NAMES --no-recursion ${control_members})

  # The ar container: each member after a 60-byte header, padded to an even
  # size with a line feed.
  set(parts)
  file(WRITE "${work}/ar-magic" "!<arch>\n")
  file(WRITE "${work}/ar-pad" "\n")
  list(APPEND parts "${work}/ar-magic")
  foreach(name IN LISTS members)
    file(SIZE "${work}/${name}" size)
    string(LENGTH "${name}" length)
    if(length GREATER 16)
      fail("ar member name '${name}' is longer than 16 characters")
    endif()
    # name, time, owner, group, mode, size
    set(fields "${name}" ${epoch} 0 0 100644 ${size})
    set(widths 16 12 6 6 8 10)
    set(header "")
    foreach(field width IN ZIP_LISTS fields widths)
      string(LENGTH "${field}" length)
      math(EXPR blanks "${width} - ${length}")
      string(REPEAT " " ${blanks} padding)
      string(APPEND header "${field}${padding}")
    endforeach()
    file(WRITE "${work}/${name}.header" "${header}`\n")
    list(APPEND parts "${work}/${name}.header" "${work}/${name}")
    math(EXPR odd "${size} % 2")
    if(odd)
      list(APPEND parts "${work}/ar-pad")
    endif()
  endforeach()
  execute_process(COMMAND "${RANGEDRAW_CMAKE}" -E cat ${parts} OUTPUT_FILE "${deb}.new"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("cannot write ${deb}.new")
  endif()
  file(RENAME "${deb}.new" "${deb}")
endfunction()

set(package "")
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${file}" NAME)
  if(name STREQUAL RANGEDRAW_PACKAGE)
    set(package "${file}")
  endif()
endforeach()
if(NOT package)
  fail("cpack made '${CPACK_PACKAGE_FILES}', but not ${RANGEDRAW_PACKAGE}")
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  even_out_deb("${package}")
endif()
file(MAKE_DIRECTORY "${RANGEDRAW_DIST_DIR}")
file(COPY_FILE "${package}" "${RANGEDRAW_DIST_DIR}/${RANGEDRAW_PACKAGE}")
message(STATUS "rangedraw: ${RANGEDRAW_DIST_DIR}/${RANGEDRAW_PACKAGE}")
