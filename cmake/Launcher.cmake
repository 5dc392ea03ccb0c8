# How a program of this build is run on this machine. A cross-compiled one
# cannot be exec'd by this machine's kernel (unless binfmt_misc hands it to
# an emulator, which a build must not count on), so it runs under
# CMAKE_CROSSCOMPILING_EMULATOR. Two scripts say how:
#   run-target PROGRAM [ARGUMENT...]  any program of this target, natively or
#                                     under the emulator; packaging/release
#                                     runs what it packed with it
#   rangedraw-run [ARGUMENT...]       this build's rangedraw, under
#                                     RANGEDRAW_RUN_WRAPPER (a program of
#                                     this machine) where that is set: the
#                                     one path the tests exec to start it

# Sets <out> to one path that, exec'd with arguments, runs <target> with them.
function(rangedraw_launcher target out)
  set(words)
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR ITEMS ${PROJECT_BINARY_DIR})
    # Each word goes in single quotes; a quote inside one could not be
    # written so simply, and no build folder needs one.
    if(word MATCHES "'")
      message(FATAL_ERROR "rangedraw: cannot write the run scripts: '${word}' contains a single quote")
    endif()
  endforeach()
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND words " '${word}'")
  endforeach()
  set(permissions FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                  WORLD_READ WORLD_EXECUTE)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/run-target
       CONTENT "#!/bin/sh\n# Runs a ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR} program here.\n\
exec${words} \"$@\"\n" ${permissions})
  # A Windows program starts another itself, inside wine, and could not run
  # a shell script anyway; natively the program is its own launcher.
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR OR WIN32)
    set(${out} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  set(script ${PROJECT_BINARY_DIR}/${target}-run)
  file(GENERATE OUTPUT ${script}
       CONTENT "#!/bin/sh\n# Runs this build's ${target} here, under RANGEDRAW_RUN_WRAPPER where set.\n\
exec \${RANGEDRAW_RUN_WRAPPER:+\"\$RANGEDRAW_RUN_WRAPPER\"}${words} '$<TARGET_FILE:${target}>' \"$@\"\n"
       ${permissions})
  set(${out} ${script} PARENT_SCOPE)
endfunction()
