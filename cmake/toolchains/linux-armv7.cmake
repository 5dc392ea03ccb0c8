# Linux on 32-bit Arm, ARMv7 with hard float (Debian's armhf): the Raspberry
# Pi 2 and later on a 32-bit system. Its CPU is the oldest ARMv7-A core, with
# no hardware divide and no VFPv4; its tests run again on the Pi 2's.
set(RANGEDRAW_TARGET linux-armv7)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
