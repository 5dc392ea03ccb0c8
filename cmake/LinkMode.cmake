# How the rangedraw executable is linked. One cache option picks the mode;
# rangedraw_link() applies it, falling back where the toolchain cannot do it.
#
#   static          the whole program, C library included: a static PIE, or
#                   where the C library has no static PIE start-up file
#                   (rcrt1.o) a static non-PIE
#   static-runtime  libstdc++ and libgcc static, the C library shared
#   shared          everything shared

include(CheckCXXSourceRuns)
include(CheckLinkerFlag)

# The modes, each more shared than the one before it, in the order in which
# rangedraw_link() tries them.
set(rangedraw_link_modes static static-runtime shared)
list(JOIN rangedraw_link_modes ", " rangedraw_modes_said)
string(REGEX REPLACE ", ([^,]*)$" " or \\1" rangedraw_modes_said "${rangedraw_modes_said}")
set(RANGEDRAW_LINK static CACHE STRING "How rangedraw is linked: ${rangedraw_modes_said}")
set_property(CACHE RANGEDRAW_LINK PROPERTY STRINGS ${rangedraw_link_modes})
if(NOT RANGEDRAW_LINK IN_LIST rangedraw_link_modes)
  message(FATAL_ERROR "RANGEDRAW_LINK is '${RANGEDRAW_LINK}'; it must be ${rangedraw_modes_said}")
endif()
option(RANGEDRAW_LINK_STRICT
       "Stop configuring rather than link rangedraw in another mode than RANGEDRAW_LINK" OFF)

# Sets <out> to TRUE if a program that uses the C++ streams links with the
# given compile flag and link options, and then runs (through the emulator
# when cross-compiling).
function(rangedraw_check_link out compile_flag)
  set(CMAKE_REQUIRED_FLAGS ${compile_flag})
  set(CMAKE_REQUIRED_LINK_OPTIONS ${ARGN})
  set(CMAKE_REQUIRED_QUIET TRUE)
  check_cxx_source_runs([[
#include <iostream>
int main() {
  std::cout << "";
  return std::cout ? 0 : 1;
}
]] ${out})
  set(${out} "${${out}}" PARENT_SCOPE)
endfunction()

# rangedraw_archives(<out> <library>...): sets <out> to where the compiler,
# with the builder's flags, finds each library: its path, or the bare name
# where it finds none.
function(rangedraw_archives out)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
  set(paths)
  foreach(library IN LISTS ARGN)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -print-file-name=${library}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    list(APPEND paths "${path}")
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# rangedraw_missing(<out> <library>...): sets <out> to ", and the compiler
# finds no LIBRARY, no LIBRARY..." for the libraries the compiler does not
# find (with the builder's flags, as -m32), or to nothing.
function(rangedraw_missing out)
  rangedraw_archives(found ${ARGN})
  set(missing)
  foreach(library IN LISTS found)
    # A library it finds is printed with its folder, one it does not bare.
    if(NOT library MATCHES "/")
      list(APPEND missing ${library})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", no " missing)
    set(missing ", and the compiler finds no ${missing}")
  endif()
  set(${out} "${missing}" PARENT_SCOPE)
endfunction()

# rangedraw_fall_back(<to> <why>...): says that mode <to> is linked instead
# of the one asked for because of <why> (its strings joined), or stops if
# the build must have the mode asked for.
function(rangedraw_fall_back to)
  string(CONCAT why ${ARGN})
  if(RANGEDRAW_LINK_STRICT)
    message(FATAL_ERROR "rangedraw: RANGEDRAW_LINK is ${RANGEDRAW_LINK} and RANGEDRAW_LINK_STRICT "
                        "is on, but ${why}; configure stops rather than link ${to}")
  endif()
  message(STATUS "rangedraw: ${why}; linking ${to} instead")
endfunction()

# rangedraw_link_mode(<mode> <kind> <why>): links and runs a program in
# <mode>; sets <kind> to the executable it makes (static-pie or
# static-non-pie for static, else the mode's name), or to nothing and <why>
# to what the toolchain cannot do, with the static libraries it misses.
function(rangedraw_link_mode mode kind_out why_out)
  set(kind)
  set(why)
  if(mode STREQUAL "static")
    rangedraw_check_link(RANGEDRAW_HAVE_STATIC_PIE -fPIE -static-pie)
    if(RANGEDRAW_HAVE_STATIC_PIE)
      set(kind static-pie)
    else()
      rangedraw_check_link(RANGEDRAW_HAVE_STATIC_NON_PIE -fno-pie -static -no-pie)
      if(RANGEDRAW_HAVE_STATIC_NON_PIE)
        message(STATUS "rangedraw: this toolchain cannot link a static PIE (its C library has "
                       "no rcrt1.o?); linking a static executable that is not position-"
                       "independent, so it loads at a fixed address")
        set(kind static-non-pie)
      else()
        rangedraw_missing(missing libc.a libstdc++.a)
        string(CONCAT why "this toolchain cannot link a static executable that runs${missing}")
      endif()
    endif()
  elseif(mode STREQUAL "static-runtime")
    rangedraw_check_link(RANGEDRAW_HAVE_STATIC_RUNTIME "" -static-libstdc++ -static-libgcc)
    if(RANGEDRAW_HAVE_STATIC_RUNTIME)
      set(kind static-runtime)
    else()
      rangedraw_missing(missing libstdc++.a libgcc_eh.a)
      string(CONCAT why "this toolchain cannot link a program that runs with libstdc++ and libgcc "
                        "linked in${missing}")
    endif()
  else()
    rangedraw_check_link(RANGEDRAW_HAVE_SHARED "")
    if(RANGEDRAW_HAVE_SHARED)
      set(kind shared)
    else()
      string(CONCAT why "this toolchain cannot link a C++ program that runs, not even with the "
                        "shared C++ runtime; the logs in CMakeFiles/ say why")
    endif()
  endif()
  set(${kind_out} "${kind}" PARENT_SCOPE)
  set(${why_out} "${why}" PARENT_SCOPE)
endfunction()

# Links target in the mode asked for, or the nearest one this toolchain can
# do. Sets RANGEDRAW_LINK_KIND to the executable that makes (static-pie,
# static-non-pie, static-runtime or shared; on Windows, the mode asked for),
# and RANGEDRAW_LINK_ARCHIVES, for static-runtime, to the static archives
# linked in place of shared libraries, each with its folder.
function(rangedraw_link target)
  set(RANGEDRAW_LINK_ARCHIVES "" PARENT_SCOPE)
  if(WIN32)
    rangedraw_link_windows(${target})
    set(RANGEDRAW_LINK_KIND ${RANGEDRAW_LINK} PARENT_SCOPE)
    return()
  endif()
  # The modes from the one asked for on. Each is linked and run before it is
  # used; one that fails falls back to the next, and the last, shared, has
  # none.
  list(FIND rangedraw_link_modes ${RANGEDRAW_LINK} first)
  list(SUBLIST rangedraw_link_modes ${first} -1 modes)
  if(RANGEDRAW_SANITIZE AND NOT RANGEDRAW_LINK STREQUAL "shared")
    # The sanitizer runtimes bring the shared C++ runtime with them; a second,
    # static copy beside it would split the process in two.
    rangedraw_fall_back(shared "the sanitized build cannot link ${RANGEDRAW_LINK}")
    set(modes shared)
  endif()
  set(kind)
  while(NOT kind)
    list(POP_FRONT modes mode)
    rangedraw_link_mode(${mode} kind why)
    if(NOT kind AND NOT modes)
      message(FATAL_ERROR "rangedraw: ${why}")
    elseif(NOT kind)
      list(GET modes 0 next)
      rangedraw_fall_back(${next} "${why}")
    endif()
  endwhile()

  set(archives)
  if(kind STREQUAL "static-pie")
    # A static PIE keeps address-space randomisation and needs no dynamic
    # loader; with nothing to bind at start-up, it starts fastest.
    target_compile_options(${target} PRIVATE -fPIE)
    set(options -static-pie -Wl,--gc-sections)
    # Packed relative relocations take about a third off the self-relocation
    # at start-up, a tenth of a whole run; use them only where the result is
    # known to run. A linker that does not know them for this target (ld
    # 2.40 for aarch64) only warns that it ignores the flag.
    check_linker_flag(CXX -Wl,--fatal-warnings,-z,pack-relative-relocs
                      RANGEDRAW_HAVE_PACK_RELATIVE_RELOCS)
    if(RANGEDRAW_HAVE_PACK_RELATIVE_RELOCS)
      rangedraw_check_link(RANGEDRAW_HAVE_PACKED_STATIC_PIE -fPIE -static-pie
                           -Wl,-z,pack-relative-relocs)
      if(RANGEDRAW_HAVE_PACKED_STATIC_PIE)
        list(APPEND options -Wl,-z,pack-relative-relocs)
      endif()
    endif()
    target_link_options(${target} PRIVATE ${options})
  elseif(kind STREQUAL "static-non-pie")
    # Still no dynamic loader and no shared library; loaded at a fixed
    # address, it has nothing to relocate at start-up.
    target_compile_options(${target} PRIVATE -fno-pie)
    target_link_options(${target} PRIVATE -static -no-pie -Wl,--gc-sections)
  elseif(kind STREQUAL "static-runtime")
    # Binding the shared C++ runtime's symbols is most of a dynamically
    # linked run; linked in (with its unused sections dropped) it is gone.
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--gc-sections)
    # -static-libstdc++ links libstdc++.a, -static-libgcc libgcc.a and
    # libgcc_eh.a, from where this compiler, with the builder's flags
    # (-m32 would change the folder), takes them.
    rangedraw_archives(archives libstdc++.a libgcc.a libgcc_eh.a)
  endif()
  set(RANGEDRAW_LINK_KIND ${kind} PARENT_SCOPE)
  set(RANGEDRAW_LINK_ARCHIVES "${archives}" PARENT_SCOPE)
endfunction()

# Windows (MinGW-w64). The C library there is the system's msvcrt.dll, which
# with KERNEL32.dll comes with every Windows; MinGW's own runtime DLLs
# (libstdc++, libgcc, winpthread) do not, so both static modes link them in
# with -static, and the program needs nothing but the system's DLLs.
function(rangedraw_link_windows target)
  if(RANGEDRAW_LINK STREQUAL "shared")
    message(FATAL_ERROR "RANGEDRAW_LINK=shared: a Windows rangedraw would need MinGW's runtime "
                        "DLLs beside it, which neither Windows nor the tests' wine provide; "
                        "use static")
  endif()
  # Address-space randomisation, 64-bit wide, and no code in data pages
  # (DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT), asked for even where the
  # linker would not set them itself. No link time in the header, so that
  # the same sources give the same bytes. Release and MinSizeRel builds are
  # stripped as they are linked, as on the other systems (CMakeLists.txt):
  # strip would stamp the time of its run into the header, and the program
  # the tests run is then the very one that is shipped.
  target_link_options(${target} PRIVATE -static -Wl,--gc-sections -Wl,--dynamicbase
                      -Wl,--high-entropy-va -Wl,--nxcompat -Wl,--no-insert-timestamp
                      $<$<CONFIG:Release,MinSizeRel>:-s>)
endfunction()
