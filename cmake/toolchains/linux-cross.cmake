# Shared by the Linux cross toolchain files, each its comment and an
# include of this file: the toolchain file's name, less .cmake, is its row
# of packaging/targets, which gives the GNU triple, the emulator and the CPU
# it emulates.
#
# Debian's cross compilers (g++-TRIPLE) build the programs; qemu-user
# (qemu-user-static) runs them, so the test programs and the configure-time
# run checks run on the build machine. Each toolchain file's comment says
# why its row's CPU is the one: the port's baseline, an instruction that
# qemu's default CPU runs beyond it, and the CPU that refuses it, as
# docs/releasing.md finds them (measured with Debian 12's cross compilers,
# GCC 12.2, and qemu 7.2).

# The toolchain file, which included this one (read before another include
# sets it anew). Used as the toolchain itself, this file is included by
# CMake's own files, whose names are no row's.
set(rangedraw_toolchain ${CMAKE_PARENT_LIST_FILE})
get_filename_component(rangedraw_row "${rangedraw_toolchain}" NAME_WLE)
if(NOT rangedraw_row MATCHES "^linux-")
  message(FATAL_ERROR "rangedraw: linux-cross.cmake is shared by the toolchain files beside it; "
                      "use one of those, such as linux-aarch64.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../TargetRow.cmake)
rangedraw_cross_target(${rangedraw_toolchain} EMULATOR CPU)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "^linux-" "" CMAKE_SYSTEM_PROCESSOR ${RANGEDRAW_TARGET})
rangedraw_cross_compilers("")

# -cpu: another CPU can be asked for on the command line, e.g. an older one
# than its row's, to check that the programs run there too; or
# "native" where this machine's kernel runs the target's programs itself (an
# x86_64 kernel runs i686 ones): they then run without qemu. The program and
# every static one start as they are, as on a user's machine; the
# dynamically linked test programs through the target tree's own loader, as
# this machine has no C library of the target in its own folders.
set(RANGEDRAW_QEMU_CPU "${RANGEDRAW_CPU}" CACHE STRING
    "CPU that qemu emulates for the ${RANGEDRAW_TRIPLE} programs (empty: qemu's default; \
native: no qemu)")
if(RANGEDRAW_QEMU_CPU STREQUAL "native")
  file(GLOB loader ${RANGEDRAW_TREE}/lib/ld-linux*.so.*)
  if(NOT loader)
    message(FATAL_ERROR "no loader ld-linux*.so.* in ${RANGEDRAW_TREE}/lib")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${loader} --library-path ${RANGEDRAW_TREE}/lib)
  set(RANGEDRAW_RUN_PREFIX "")
  return()
endif()

# The toolchain file is read again for every try_compile project; the cache
# keeps the emulator found the first time.
find_program(RANGEDRAW_QEMU NAMES ${RANGEDRAW_EMULATOR}
             DOC "qemu-user emulator that runs ${RANGEDRAW_TRIPLE} programs")
if(NOT RANGEDRAW_QEMU)
  rangedraw_package(package "^qemu-")
  message(FATAL_ERROR "${RANGEDRAW_EMULATOR} not found: the tests and the "
                      "configure checks run the ${CMAKE_SYSTEM_PROCESSOR} programs through it "
                      "(Debian: apt-get install ${package})")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${RANGEDRAW_QEMU})
if(RANGEDRAW_QEMU_CPU)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${RANGEDRAW_QEMU_CPU})
endif()
# -L: a dynamically linked program finds its loader under the target's tree
# rather than the build machine's /. The loader still searches the multiarch
# folder /lib/TRIPLE first, where a foreign-architecture libc6 that the
# machine may have installed (e.g. libc6:arm64) keeps a C library of another
# build than that loader, and a program that loads the two hangs in fork();
# LD_LIBRARY_PATH keeps loader and libraries from the one tree.
list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L ${RANGEDRAW_TREE}
     -E LD_LIBRARY_PATH=${RANGEDRAW_TREE}/lib)
