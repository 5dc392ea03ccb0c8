# How the tests start a built program. Natively, that is the program itself.
# A cross-compiled program cannot be exec'd by this machine's kernel (unless
# binfmt_misc hands it to an emulator, which a build must not count on), so
# a launcher script runs it through CMAKE_CROSSCOMPILING_EMULATOR instead,
# for the tests that start it as a child process of their own.

# Sets <out> to one path that, exec'd with arguments, runs <target> with them.
function(rangedraw_launcher target out)
  # A Windows program starts another itself, inside wine, and could not run
  # a shell script anyway.
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR OR WIN32)
    set(${out} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  set(script ${PROJECT_BINARY_DIR}/${target}-run)
  # Each word goes in single quotes; a quote inside one could not be written
  # so simply, and no build folder needs one.
  set(words)
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR ITEMS ${PROJECT_BINARY_DIR})
    if(word MATCHES "'")
      message(FATAL_ERROR "rangedraw: cannot write ${script}: '${word}' contains a single quote")
    endif()
  endforeach()
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND words " '${word}'")
  endforeach()
  file(GENERATE OUTPUT ${script}
       CONTENT "#!/bin/sh\n# Runs this build's ${target} (${CMAKE_SYSTEM_PROCESSOR}) here, under\n\
# RANGEDRAW_RUN_WRAPPER (a program of this machine) where that is set.\n\
exec \${RANGEDRAW_RUN_WRAPPER:+\"\$RANGEDRAW_RUN_WRAPPER\"}${words} '$<TARGET_FILE:${target}>' \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  set(${out} ${script} PARENT_SCOPE)
endfunction()
