# Linux on 64-bit Arm (Debian's arm64). Its baseline is armv8-a, built in
# (gcc -v names none); qemu's default CPU runs `ldadd w0, w1, [sp]` (ARMv8.1)
# and `ptrue p0.b` (SVE) beyond it, which cortex-a53 refuses.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
