# Run by cpack -G External on the staged files: packs them into
# rangedraw-VERSION-linux-MACHINE.tar.gz, or for Windows
# rangedraw-VERSION-windows-MACHINE.zip, each with the one top folder
# rangedraw-VERSION/. Both come out the same byte for byte wherever and
# whenever they are made: names in a fixed order, every time stamp
# SOURCE_DATE_EPOCH, root as the owner, modes 0755 and 0644 only, and no
# time stamp or name in the compressed stream.
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
set(top "${RANGEDRAW_TOP}")
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
set(work "${CPACK_TOPLEVEL_DIRECTORY}/archive")
set(out "${CPACK_TOPLEVEL_DIRECTORY}/${RANGEDRAW_PACKAGE}")
set(ENV{LC_ALL} C)
set(ENV{TZ} UTC)

include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)

if(RANGEDRAW_SYSTEM STREQUAL "Windows")
  set(program bin/rangedraw.exe)
else()
  set(program bin/rangedraw)
endif()
set(want LICENSE README.md ${program} share/man/man1/rangedraw.1)
file(GLOB_RECURSE got RELATIVE "${staged}" "${staged}/*")
list(SORT got)
if(NOT got STREQUAL want)
  fail("staged files are '${got}', not '${want}'")
endif()

file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/${top}")
file(REMOVE "${out}")
set(open OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(plain OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

if(RANGEDRAW_ARCHIVE_KIND STREQUAL "tar.gz")
  # The tarball promises a program that runs on any Linux of its
  # architecture: no dynamic loader, no shared library. A static PIE
  # (DYN, no INTERP) and a static non-PIE (EXEC) both qualify.
  if(NOT RANGEDRAW_READELF)
    fail("readelf not found (Debian: apt-get install binutils)")
  endif()
  execute_process(COMMAND "${RANGEDRAW_READELF}" -lW -dW "${staged}/${program}"
                  OUTPUT_VARIABLE elf ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT elf MATCHES "Program Headers:")
    fail("${RANGEDRAW_READELF} cannot read ${program} (${status}): ${errors}")
  endif()
  if(elf MATCHES "\n +INTERP ")
    fail("${program} is not fully static: it asks for a dynamic loader. The tarball needs "
         "a build linked static (-DRANGEDRAW_LINK=static)")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${elf}")
  if(needed)
    fail("${program} is not fully static: it needs shared libraries: ${needed}. The tarball "
         "needs a build linked static (-DRANGEDRAW_LINK=static)")
  endif()

  file(COPY "${staged}/" DESTINATION "${work}/${top}")
  tar_gz("${work}" "${out}" OWNER --sort=name --owner=0 --group=0 --numeric-owner
         NAMES "${top}")
elseif(RANGEDRAW_ARCHIVE_KIND STREQUAL "zip")
  # Windows users get the manual page as plain text with CR LF line ends.
  if(NOT RANGEDRAW_GROFF)
    fail("groff not found (Debian: apt-get install groff-base)")
  endif()
  execute_process(COMMAND "${RANGEDRAW_GROFF}" -man -Tascii -P-cbou
                          "${staged}/share/man/man1/rangedraw.1"
                  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    fail("groff failed on the manual page (${status}): ${errors}")
  endif()
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${work}/${top}/rangedraw.txt" "${text}")
  file(COPY_FILE "${staged}/${program}" "${work}/${top}/rangedraw.exe")
  file(COPY_FILE "${staged}/LICENSE" "${work}/${top}/LICENSE")
  file(COPY_FILE "${staged}/README.md" "${work}/${top}/README.md")
  # The order in which the files go into the zip.
  set(members rangedraw.exe LICENSE README.md rangedraw.txt)
  list(TRANSFORM members PREPEND "${top}/")
  file(CHMOD "${work}/${top}/rangedraw.exe" PERMISSIONS ${open})
  file(CHMOD "${work}/${top}/LICENSE" "${work}/${top}/README.md" "${work}/${top}/rangedraw.txt"
       PERMISSIONS ${plain})
  # A zip holds local time in two-second steps from 1980; with TZ=UTC that
  # local time is SOURCE_DATE_EPOCH's.
  if(epoch LESS 315532800)
    fail("SOURCE_DATE_EPOCH ${epoch} is before 1980, which a zip cannot hold")
  endif()
  find_tool(touch touch)
  find_tool(zip zip)
  run("${work}" "${touch}" "--date=@${epoch}" ${members})
  # -X leaves out the owner and the extra time stamps, -D the folder entries.
  run("${work}" "${zip}" -X -D -9 -q "${out}" ${members})
else()
  fail("unknown archive kind '${RANGEDRAW_ARCHIVE_KIND}'")
endif()

set(CPACK_EXTERNAL_BUILT_PACKAGES "${out}")
