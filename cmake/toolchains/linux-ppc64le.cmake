# Linux on 64-bit little-endian POWER. Its CPU is the oldest that Debian's
# ppc64el supports.
set(RANGEDRAW_TARGET linux-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
