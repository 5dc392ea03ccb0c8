# Linux on 64-bit little-endian MIPS with the n64 ABI (Debian's mips64el),
# such as the Loongson 3 machines, whose 3A4000 runs the tests again. Its
# baseline (gcc -v): --with-arch-64=mips64r2, with hard float. qemu's
# default CPU, the 5KEf, is the oldest of its CPUs with the whole of it, and
# refuses `addu.qb $2, $3, $4` (DSP, -mdsp) and the Loongson extensions, so
# the tests run on the default.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
