# Linux on 32-bit x86.
set(RANGEDRAW_TARGET linux-i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
