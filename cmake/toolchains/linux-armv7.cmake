# Linux on 32-bit Arm, ARMv7 with hard float (Debian's armhf): the Raspberry
# Pi 2 and later on a 32-bit system. Its baseline (gcc -v): --with-arch=armv7-a+fp
# --with-float=hard --with-mode=thumb. qemu's default CPU, and the Pi 2's
# cortex-a7, on which the tests run again, run `sdiv r0, r0, r0` (.arch armv7ve)
# and `vfma.f64 d0, d0, d0` (VFPv4) beyond it, which cortex-a8 refuses.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
