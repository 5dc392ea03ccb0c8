# Linux on 64-bit RISC-V.
set(RANGEDRAW_TARGET linux-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
