# Linux on 64-bit Arm, with Debian's g++-aarch64-linux-gnu and
# libc6-dev-arm64-cross; programs run under qemu-aarch64-static.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(RANGEDRAW_CROSS_TRIPLE aarch64-linux-gnu)
set(RANGEDRAW_CROSS_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
