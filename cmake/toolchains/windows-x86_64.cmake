# 64-bit Windows, with MinGW-w64, tested under wine. Like the Linux ones,
# this file's name is its row of packaging/targets.
include(${CMAKE_CURRENT_LIST_DIR}/../TargetRow.cmake)
rangedraw_cross_target(${CMAKE_CURRENT_LIST_FILE} EMULATOR)
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "^windows-" "" CMAKE_SYSTEM_PROCESSOR ${RANGEDRAW_TARGET})

# The posix thread model: GoogleTest needs std::mutex and friends, which the
# win32 model's libstdc++ leaves out.
rangedraw_cross_compilers(-posix)

# Every program this build runs (test discovery, the tests) runs under wine,
# in a prefix of this build's own. Configure runs none: the link checks that
# run a program are not made for Windows (cmake/LinkMode.cmake).
get_filename_component(rangedraw_source ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${rangedraw_source}/${RANGEDRAW_EMULATOR}
                                  ${CMAKE_BINARY_DIR}/wineprefix)
