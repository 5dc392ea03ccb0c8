# Linux on 32-bit Arm, ARMv7 with hard float (Debian's armhf: Raspberry Pi 2
# and later on a 32-bit system), with Debian's g++-arm-linux-gnueabihf and
# libc6-dev-armhf-cross; programs run under qemu-arm-static as a Cortex-A7,
# the Pi 2's CPU.
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(RANGEDRAW_CROSS_TRIPLE arm-linux-gnueabihf)
set(RANGEDRAW_CROSS_QEMU arm)
set(RANGEDRAW_CROSS_QEMU_CPU cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
