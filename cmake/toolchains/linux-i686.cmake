# Linux on 32-bit x86 (Debian's i386). Its baseline (gcc -v):
# --with-arch-32=i686; qemu's default CPU runs `popcnt %eax, %eax` (POPCNT) and
# `pxor %xmm0, %xmm0` (SSE2) beyond it, which pentium2 refuses.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
