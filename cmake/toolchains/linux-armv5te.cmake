# Linux on 32-bit Arm, ARMv5TE and later with soft float (Debian's armel),
# the Raspberry Pi 1 and Zero too. Its CPU is the oldest core the target
# takes; its tests run again on the Pi 1's.
set(RANGEDRAW_TARGET linux-armv5te)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
