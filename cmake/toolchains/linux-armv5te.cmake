# Linux on 32-bit Arm, ARMv5TE and later with soft float (Debian's armel),
# the Raspberry Pi 1 and Zero too, whose arm1176 runs the tests again. Its
# baseline (gcc -v): --with-arch=armv5te --with-float=soft; qemu's default CPU
# runs `rev r0, r0` (ARMv6) beyond it, which arm926 refuses.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
