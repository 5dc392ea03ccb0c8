# Linux on 64-bit IBM Z (big-endian). Debian's s390x is built for z196, but
# qemu refuses every model from z990 on (features it does not emulate), so
# the tests run on its default, which has z13's vector instructions too.
set(RANGEDRAW_TARGET linux-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
