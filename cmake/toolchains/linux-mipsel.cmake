# Linux on 32-bit little-endian MIPS with the o32 ABI (Debian's mipsel). Its
# baseline (gcc -v): --with-arch-32=mips32r2 --with-fp-32=xx, hard float for
# either FPU mode. qemu's default CPU, the 24Kf, is the oldest of its CPUs
# with the whole of it, and refuses `addu.qb $2, $3, $4` (DSP, -mdsp), so
# the tests run on the default. It runs MIPS16e code, which the baseline
# lacks, but so does every other CPU of qemu's that runs the port's programs.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
