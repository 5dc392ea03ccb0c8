# Linux on 64-bit little-endian POWER (Debian's ppc64el). Its baseline is
# POWER8, built in (gcc -v names none; the compiler defines _ARCH_PWR8); qemu's
# default CPU runs `cnttzd 3, 3` (POWER9) beyond it, which power8 refuses.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
