# Linux on 64-bit RISC-V. Its CPU is an RV64GC core, the baseline of Debian's
# riscv64: qemu's default has the bit-manipulation extensions too.
set(RANGEDRAW_TARGET linux-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
