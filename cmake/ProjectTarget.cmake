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

# The flags of dpkg-buildflags with hardening=+all, each kept only where this
# compiler and target take it without a warning.
set(RANGEDRAW_HARDENING_COMPILE)
set(RANGEDRAW_HARDENING_LINK)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  foreach(flag IN ITEMS -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "RANGEDRAW_HAVE${flag}" have)
    check_cxx_compiler_flag("${flag} -Werror" ${have})
    if(${have})
      list(APPEND RANGEDRAW_HARDENING_COMPILE ${flag})
      if(WIN32 AND flag MATCHES "^-fstack-protector")
        # MinGW's guard and its failure handler are in libssp, which the
        # driver links only when it sees the flag at link time too.
        list(APPEND RANGEDRAW_HARDENING_LINK ${flag})
      endif()
    endif()
  endforeach()
  # Fortifying needs optimisation, and a compiler may define it already.
  list(APPEND RANGEDRAW_HARDENING_COMPILE -Wformat -Werror=format-security
       $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE$<SEMICOLON>-D_FORTIFY_SOURCE=2>)
  if(NOT WIN32)
    check_linker_flag(CXX "LINKER:-z,relro,--fatal-warnings" RANGEDRAW_HAVE_RELRO)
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
