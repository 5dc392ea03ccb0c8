# Linux on 64-bit little-endian POWER, with Debian's
# g++-powerpc64le-linux-gnu and libc6-dev-ppc64el-cross; programs run under
# qemu-ppc64le-static as a POWER8, the oldest CPU the target takes.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(RANGEDRAW_CROSS_TRIPLE powerpc64le-linux-gnu)
set(RANGEDRAW_CROSS_QEMU ppc64le)
set(RANGEDRAW_CROSS_QEMU_CPU power8)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
