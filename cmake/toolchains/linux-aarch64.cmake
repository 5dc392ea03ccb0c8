# Linux on 64-bit Arm.
set(RANGEDRAW_TARGET linux-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
