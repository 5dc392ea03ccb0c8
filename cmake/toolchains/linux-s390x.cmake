# Linux on 64-bit IBM Z (big-endian).
set(RANGEDRAW_TARGET linux-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
