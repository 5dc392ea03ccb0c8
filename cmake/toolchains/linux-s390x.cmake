# Linux on 64-bit IBM Z (big-endian), with Debian's g++-s390x-linux-gnu and
# libc6-dev-s390x-cross; programs run under qemu-s390x-static.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(RANGEDRAW_CROSS_TRIPLE s390x-linux-gnu)
set(RANGEDRAW_CROSS_QEMU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
