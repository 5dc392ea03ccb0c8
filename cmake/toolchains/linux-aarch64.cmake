# Linux on 64-bit Arm. Its CPU is the oldest ARMv8.0-A core, the baseline of
# Debian's arm64: qemu's default has ARMv8.1 atomics and SVE.
set(RANGEDRAW_TARGET linux-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
