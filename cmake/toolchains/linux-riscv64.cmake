# Linux on 64-bit RISC-V (Debian's riscv64). Its baseline (gcc -v):
# --with-arch=rv64gc; qemu's default CPU runs `sh1add a0, a0, a0` (Zba) beyond
# it, which sifive-u54 refuses.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
