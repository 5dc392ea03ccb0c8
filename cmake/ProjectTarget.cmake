# Settings every target of this project shares: the language level, strict
# warnings, the hardening that Debian gives its packages and, when asked for,
# the sanitizers.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

option(RANGEDRAW_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(RANGEDRAW_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# A 32-bit glibc keeps a 32-bit time_t unless asked for 64 bits, and from
# 2038-01-19 03:14:08 UTC its time() fails, so every run would seed alike.
# For every target below this folder, GoogleTest built from source included,
# so that all agree on time_t; glibc wants 64-bit file offsets with it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_TIME_BITS=64 _FILE_OFFSET_BITS=64)
endif()

# The builder's flags for the compile and for the link (CMake links with
# CMAKE_CXX_FLAGS too), with a blank around each. CMake reads no CPPFLAGS:
# a builder's preprocessor flags come in CXXFLAGS, as debhelper puts them.
string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
set(given_compile "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
set(given_link "${given_compile} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${config}}")
foreach(where compile link)
  string(REGEX REPLACE "[ \t\r\n]+" " " given_${where} " ${given_${where}} ")
endforeach()
string(REPLACE " -Xlinker " " " given_link "${given_link}")

# rangedraw_check(<var> <check> <argument>...): check_<check>(<argument>...
# <var>), a check of this compiler and target alone: without the builder's
# flags, whose own warnings would fail it.
function(rangedraw_check var check)
  set(CMAKE_CXX_FLAGS "")
  set(CMAKE_EXE_LINKER_FLAGS "")
  cmake_language(CALL check_${check} ${ARGN} ${var})
endfunction()

# The flags of dpkg-buildflags with hardening=+all, a family at a time as
# cmake/hardening-families gives them (its header says what each column
# holds), each family's kept only where the builder gave no flag of it and
# this compiler and target take them: the builder's flags win. A checked
# family's result is cached as RANGEDRAW_HAVE and its FLAGS made a C name
# (RANGEDRAW_HAVE_fstack_protector_strong, RANGEDRAW_HAVE_z_relro). Sets
# RANGEDRAW_HARDENING_COMPILE and RANGEDRAW_HARDENING_LINK.
function(rangedraw_hardening_flags)
  set(table ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/hardening-families)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} rows REGEX "^[^#]")
  # FAMILY WHERE CHECK SKIP LINKED FLAGS PATTERN
  string(CONCAT form "^([a-z]+) +(compile|link) +(compiler|linker|-) +(Debug|Windows|-) +"
                "(Windows|-) +([^ ]+) +([^ ].*[^ ])$")
  set(compile)
  set(link)
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "${form}")
      message(FATAL_ERROR "${table}: a row that is not FAMILY WHERE CHECK SKIP LINKED FLAGS "
                          "PATTERN, each as the header says: ${row}")
    endif()
    set(where ${CMAKE_MATCH_2})
    set(check ${CMAKE_MATCH_3})
    set(skip ${CMAKE_MATCH_4})
    set(linked ${CMAKE_MATCH_5})
    set(cell ${CMAKE_MATCH_6})
    set(pattern "${CMAKE_MATCH_7}")
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
       OR given_${where} MATCHES "[ ,](${pattern})[ ,]" OR (skip STREQUAL "Windows" AND WIN32))
      continue()
    endif()
    if(where STREQUAL "link")
      set(flags LINKER:${cell})
    else()
      string(REPLACE "," ";" flags "${cell}")
    endif()
    if(NOT check STREQUAL "-")
      string(MAKE_C_IDENTIFIER "RANGEDRAW_HAVE${cell}" have)
      if(check STREQUAL "compiler")
        list(JOIN flags " " joined)
        rangedraw_check(${have} cxx_compiler_flag "${joined} -Werror")
      else()
        rangedraw_check(${have} linker_flag CXX "${flags},--fatal-warnings")
      endif()
      if(NOT ${have})
        continue()
      endif()
    endif()
    if(skip STREQUAL "Debug")
      list(JOIN flags "$<SEMICOLON>" flags)
      set(flags "$<$<NOT:$<CONFIG:Debug>>:${flags}>")
    endif()
    if(where STREQUAL "compile")
      list(APPEND compile ${flags})
    endif()
    if(where STREQUAL "link" OR (linked STREQUAL "Windows" AND WIN32))
      list(APPEND link ${flags})
    endif()
  endforeach()
  set(RANGEDRAW_HARDENING_COMPILE "${compile}" PARENT_SCOPE)
  set(RANGEDRAW_HARDENING_LINK "${link}" PARENT_SCOPE)
endfunction()
rangedraw_hardening_flags()

function(rangedraw_target target)
  target_compile_features(${target} PRIVATE cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
      $<$<BOOL:${RANGEDRAW_WARNINGS_AS_ERRORS}>:-Werror> ${RANGEDRAW_HARDENING_COMPILE})
    target_link_options(${target} PRIVATE ${RANGEDRAW_HARDENING_LINK})
    if(RANGEDRAW_SANITIZE)
      set(sanitize -fsanitize=address,undefined -fno-sanitize-recover=all
                   -fno-omit-frame-pointer)
      target_compile_options(${target} PRIVATE ${sanitize})
      target_link_options(${target} PRIVATE ${sanitize})
    endif()
  endif()
endfunction()
