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
# The families of hardening flags, as family_<FAMILY>_where and _pattern.
set(families_table ${CMAKE_CURRENT_LIST_DIR}/hardening-families)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${families_table})
file(STRINGS ${families_table} rows REGEX "^[^#]")
foreach(row IN LISTS rows)
  if(NOT row MATCHES "^([a-z]+) +(compile|link) +([^ ].*[^ ])$")
    message(FATAL_ERROR "${families_table}: a row that is not FAMILY compile|link PATTERN: ${row}")
  endif()
  set(family_${CMAKE_MATCH_1}_where ${CMAKE_MATCH_2})
  set(family_${CMAKE_MATCH_1}_pattern "${CMAKE_MATCH_3}")
endforeach()
# rangedraw_given(<out> <family>): <out> is true if the builder gave a flag
# of <family>.
function(rangedraw_given out family)
  if(NOT DEFINED family_${family}_pattern)
    message(FATAL_ERROR "${families_table}: no family ${family}")
  endif()
  if(given_${family_${family}_where} MATCHES "[ ,](${family_${family}_pattern})[ ,]")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# rangedraw_check(<var> <check> <argument>...): check_<check>(<argument>...
# <var>), a check of this compiler and target alone: without the builder's
# flags, whose own warnings would fail it.
function(rangedraw_check var check)
  set(CMAKE_CXX_FLAGS "")
  set(CMAKE_EXE_LINKER_FLAGS "")
  cmake_language(CALL check_${check} ${ARGN} ${var})
endfunction()

# The flags of dpkg-buildflags with hardening=+all, each kept only where this
# compiler and target take it and the builder gave no flag of its family:
# the builder's flags win.
set(RANGEDRAW_HARDENING_COMPILE)
set(RANGEDRAW_HARDENING_LINK)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # Each family, then its flag.
  set(families stack -fstack-protector-strong clash -fstack-clash-protection
               cf -fcf-protection)
  while(families)
    list(POP_FRONT families family flag)
    rangedraw_given(given ${family})
    if(given)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "RANGEDRAW_HAVE${flag}" have)
    rangedraw_check(${have} cxx_compiler_flag "${flag} -Werror")
    if(${have})
      list(APPEND RANGEDRAW_HARDENING_COMPILE ${flag})
      if(WIN32 AND family STREQUAL "stack")
        # MinGW's guard and its failure handler are in libssp, which the
        # driver links only when it sees the flag at link time too.
        list(APPEND RANGEDRAW_HARDENING_LINK ${flag})
      endif()
    endif()
  endwhile()
  rangedraw_given(given format)
  if(NOT given)
    list(APPEND RANGEDRAW_HARDENING_COMPILE -Wformat -Werror=format-security)
  endif()
  # Fortifying needs optimisation, and a compiler may define it already.
  rangedraw_given(given fortify)
  if(NOT given)
    list(APPEND RANGEDRAW_HARDENING_COMPILE
         $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE$<SEMICOLON>-D_FORTIFY_SOURCE=2>)
  endif()
  rangedraw_given(given relro)
  if(NOT WIN32 AND NOT given)
    rangedraw_check(RANGEDRAW_HAVE_RELRO linker_flag CXX "LINKER:-z,relro,--fatal-warnings")
    if(RANGEDRAW_HAVE_RELRO)
      list(APPEND RANGEDRAW_HARDENING_LINK LINKER:-z,relro)
    endif()
  endif()
endif()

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
