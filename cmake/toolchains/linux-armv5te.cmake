# Linux on 32-bit Arm, ARMv5TE and later with soft float (Debian's armel:
# also the Raspberry Pi 1 and Zero), with Debian's g++-arm-linux-gnueabi and
# libc6-dev-armel-cross; programs run under qemu-arm-static as an ARM926,
# the oldest CPU the target takes.
set(CMAKE_SYSTEM_PROCESSOR armv5te)
set(RANGEDRAW_CROSS_TRIPLE arm-linux-gnueabi)
set(RANGEDRAW_CROSS_QEMU arm)
set(RANGEDRAW_CROSS_QEMU_CPU arm926)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
