# Linux on 64-bit RISC-V, with Debian's g++-riscv64-linux-gnu and
# libc6-dev-riscv64-cross; programs run under qemu-riscv64-static.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(RANGEDRAW_CROSS_TRIPLE riscv64-linux-gnu)
set(RANGEDRAW_CROSS_QEMU riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
