# Settings every target of this project shares: the language level, strict
# warnings and, when asked for, the sanitizers.

option(RANGEDRAW_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(RANGEDRAW_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(rangedraw_target target)
  target_compile_features(${target} PRIVATE cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
      $<$<BOOL:${RANGEDRAW_WARNINGS_AS_ERRORS}>:-Werror>)
    if(RANGEDRAW_SANITIZE)
      set(sanitize -fsanitize=address,undefined -fno-sanitize-recover=all
                   -fno-omit-frame-pointer)
      target_compile_options(${target} PRIVATE ${sanitize})
      target_link_options(${target} PRIVATE ${sanitize})
    endif()
  endif()
endfunction()
