# Linux on 32-bit x86. Its CPU is the oldest i686 that qemu has, the
# baseline of Debian's i386: qemu's default has SSE2 and POPCNT.
set(RANGEDRAW_TARGET linux-i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
