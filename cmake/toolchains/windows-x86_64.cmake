# 64-bit Windows, with MinGW-w64, tested under wine.
set(RANGEDRAW_TARGET windows-x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/../TargetRow.cmake)
rangedraw_cross_target(EMULATOR)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: GoogleTest needs std::mutex and friends, which the
# win32 model's libstdc++ leaves out.
set(CMAKE_C_COMPILER ${RANGEDRAW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RANGEDRAW_TRIPLE}-g++-posix)

# Every program this build runs (test discovery, the tests) runs under wine,
# in a prefix of this build's own. Configure runs none: the link checks that
# run a program are not made for Windows (cmake/LinkMode.cmake).
get_filename_component(rangedraw_source ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${rangedraw_source}/${RANGEDRAW_EMULATOR}
                                  ${CMAKE_BINARY_DIR}/wineprefix)
