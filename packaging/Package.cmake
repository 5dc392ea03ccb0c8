# The release packages, made with CPack from this build:
#   cpack -G DEB       a Debian package (link the build static-runtime:
#                      Debian forbids a statically linked C library in a
#                      package)
#   cpack -G External  the archive for any system of this target's kind:
#                      rangedraw-VERSION-linux-MACHINE.tar.gz (link the build
#                      static), or rangedraw-VERSION-windows-MACHINE.zip,
#                      both made by archive.cmake
# packaging/release makes them. What each installs is chosen by component:
# "program" and "man" are what `cmake --install` installs; "deb" and
# "tarball" hold the files that only one package carries.
#
# Every package is the same, byte for byte, wherever and whenever it is made:
# its time stamps are SOURCE_DATE_EPOCH, or where that is not set the release
# date of the newest NEWS.md entry (an unpacked source release has no git
# history to take a date from); modes.cmake evens out the modes that the
# umask left on the staged files; post-build.cmake makes the Debian
# package's size field and container independent of the file system and the
# umask, and copies each package into dist/.

set(RANGEDRAW_MAINTAINER "rangedraw developers <devel@rangedraw.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

# Debian's copyright file, in its machine-readable form, from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE: no 'Copyright (c) ...' line followed by the licence")
endif()
set(RANGEDRAW_COPYRIGHT_HOLDER ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" license_text)
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "\n" "\n " RANGEDRAW_LICENSE_TEXT " ${license_text}")
set(deb_dir ${PROJECT_BINARY_DIR}/deb)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${deb_dir}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${deb_dir}/changelog @ONLY)

# Debian wants the manual page and the changelog compressed, without a
# timestamp in the header.
find_program(RANGEDRAW_GZIP gzip)
if(RANGEDRAW_GZIP)
  set(RANGEDRAW_HAVE_DEB_FILES 1)
  add_custom_command(OUTPUT ${deb_dir}/rangedraw.1.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${RANGEDRAW_MANPAGE} ${deb_dir}/rangedraw.1
                     COMMAND ${RANGEDRAW_GZIP} -9nf ${deb_dir}/rangedraw.1
                     DEPENDS ${RANGEDRAW_MANPAGE} VERBATIM)
  add_custom_command(OUTPUT ${deb_dir}/changelog.gz
                     COMMAND ${RANGEDRAW_GZIP} -9nkf ${deb_dir}/changelog
                     DEPENDS ${deb_dir}/changelog VERBATIM)
  add_custom_target(deb_files ALL DEPENDS ${deb_dir}/rangedraw.1.gz ${deb_dir}/changelog.gz)
  install(FILES ${deb_dir}/rangedraw.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${deb_dir}/copyright ${deb_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME rangedraw
          COMPONENT deb EXCLUDE_FROM_ALL)
else()
  set(RANGEDRAW_HAVE_DEB_FILES 0)
  message(STATUS "rangedraw: gzip not found; the Debian package cannot be made")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md DESTINATION .
        COMPONENT tarball EXCLUDE_FROM_ALL)

# For packaging/release, which stamps the source release with it too.
set(RANGEDRAW_RELEASE_EPOCH ${RANGEDRAW_RELEASE_EPOCH}
    CACHE INTERNAL "The release date at 00:00 UTC, in seconds since the epoch")

set(RANGEDRAW_DIST_DIR ${PROJECT_SOURCE_DIR}/dist
    CACHE PATH "Folder into which cpack copies the packages it makes")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip.cmake
                            ${CMAKE_CURRENT_LIST_DIR}/modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/post-build.cmake)
# A bare `cpack` makes the archive.
set(CPACK_GENERATOR External)

# Debian package: rangedraw_VERSION_ARCH.deb. The architecture is the
# target's: CPACK_DEBIAN_PACKAGE_ARCHITECTURE where it is set (on the
# command line, in a preset or a toolchain file), else dpkg's own for a
# native build, else Debian's name for CMAKE_SYSTEM_PROCESSOR.
if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  find_program(RANGEDRAW_DPKG dpkg)
  mark_as_advanced(RANGEDRAW_DPKG)
  if(NOT CMAKE_CROSSCOMPILING AND RANGEDRAW_DPKG)
    execute_process(COMMAND ${RANGEDRAW_DPKG} --print-architecture
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  else()
    string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
    set(debian_names x86_64=amd64 amd64=amd64 aarch64=arm64 arm64=arm64 riscv64=riscv64
                     i386=i386 i486=i386 i586=i386 i686=i386 ppc64le=ppc64el s390x=s390x)
    foreach(pair IN LISTS debian_names)
      if(pair MATCHES "^${processor}=(.*)$")
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(processor MATCHES "^armv7" AND CMAKE_CXX_LIBRARY_ARCHITECTURE MATCHES "hf$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
    endif()
  endif()
endif()
if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  message(STATUS "rangedraw: no Debian architecture for '${CMAKE_SYSTEM_PROCESSOR}'; "
                 "set CPACK_DEBIAN_PACKAGE_ARCHITECTURE to make the Debian package")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE unknown)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${RANGEDRAW_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description as plain paragraphs: CPack indents its lines,
# marks the blank ones and puts the summary line before it.
file(READ ${CMAKE_CURRENT_LIST_DIR}/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# Archive: rangedraw-VERSION-SYSTEM-MACHINE with one top folder
# rangedraw-VERSION/; a zip for Windows, a gzipped tarball elsewhere.
string(TOLOWER ${CMAKE_SYSTEM_NAME} system)
set(RANGEDRAW_ARCHIVE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${system}-${CMAKE_SYSTEM_PROCESSOR})
if(WIN32)
  set(RANGEDRAW_ARCHIVE_KIND zip)
else()
  set(RANGEDRAW_ARCHIVE_KIND tar.gz)
endif()
find_program(RANGEDRAW_READELF NAMES ${CMAKE_READELF} readelf)
find_program(RANGEDRAW_GROFF groff)
mark_as_advanced(RANGEDRAW_READELF RANGEDRAW_GROFF)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/archive.cmake)

# What each generator's package is called, for packaging/release to check
# dist/ against.
set(RANGEDRAW_PACKAGE_DEB
    ${PROJECT_NAME}_${PROJECT_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb
    CACHE INTERNAL "The file that cpack -G DEB makes")
set(RANGEDRAW_PACKAGE_External ${RANGEDRAW_ARCHIVE_NAME}.${RANGEDRAW_ARCHIVE_KIND}
    CACHE INTERNAL "The file that cpack -G External makes")

set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackOptions.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackOptions.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
include(CPack)
