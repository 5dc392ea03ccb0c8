# Linux on 64-bit IBM Z, big-endian (Debian's s390x). Its baseline (gcc -v):
# --with-arch=z196; qemu's default CPU runs `vzero %v0` (z13) beyond it, but
# qemu runs no CPU model from z990 on ("Some features requested in the CPU
# model are not available"), so the tests run on its default.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
