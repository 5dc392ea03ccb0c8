# Linux on 32-bit x86, with Debian's g++-i686-linux-gnu and
# libc6-dev-i386-cross; programs run under qemu-i386-static, or with
# -DRANGEDRAW_QEMU_CPU=native on an x86_64 kernel as they are.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(RANGEDRAW_CROSS_TRIPLE i686-linux-gnu)
set(RANGEDRAW_CROSS_QEMU i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
