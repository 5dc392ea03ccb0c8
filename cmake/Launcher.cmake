# How a program of this build is started on this machine. A cross-compiled
# one cannot be exec'd by this machine's kernel (unless binfmt_misc hands it
# to an emulator, which a build must not count on), so it starts under an
# emulator: RANGEDRAW_RUN_PREFIX, the command put before it. A toolchain
# file may set it; otherwise it is CMAKE_CROSSCOMPILING_EMULATOR, which is
# empty in a native build. Every build writes
#   run-target PROGRAM [ARGUMENT...]
# which runs any program of this target here, with it: the one way the
# tests and packaging/release start the target's programs. With no prefix
# it execs the program, which then runs as the kernel started it.

if(NOT DEFINED RANGEDRAW_RUN_PREFIX)
  set(RANGEDRAW_RUN_PREFIX ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()

set(words)
foreach(word IN LISTS RANGEDRAW_RUN_PREFIX)
  # Each word goes in single quotes; a quote inside one could not be written
  # so simply, and no build folder needs one.
  if(word MATCHES "'")
    message(FATAL_ERROR "rangedraw: cannot write run-target: '${word}' contains a single quote")
  endif()
  string(APPEND words " '${word}'")
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/run-target
     CONTENT "#!/bin/sh\n# Runs a ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR} program here.\n\
exec${words} \"$@\"\n" @ONLY)
file(CHMOD ${PROJECT_BINARY_DIR}/run-target FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(RANGEDRAW_RUN_TARGET ${PROJECT_BINARY_DIR}/run-target)
