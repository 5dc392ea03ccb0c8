# Run by cpack on the staged files, before it packs them: strips the program
# as Debian's own tools do, dropping the compilers' notes in .comment too.
# A Windows program comes stripped from its link, as the very file the tests
# ran; strip would also write a time (SOURCE_DATE_EPOCH's) into its header.
file(GLOB_RECURSE windows_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*rangedraw.exe")
if(windows_programs)
  return()
endif()
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/rangedraw"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/bin/rangedraw")
if(NOT programs)
  message(FATAL_ERROR "strip.cmake: no bin/rangedraw under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND "${RANGEDRAW_STRIP}" --remove-section=.comment --remove-section=.note
                          "${program}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip.cmake: ${RANGEDRAW_STRIP} failed on ${program}: ${status}")
  endif()
endforeach()
