# The two release packages, made with CPack from this build:
#   cpack -G DEB  a Debian package (link the build static-runtime: Debian
#                 forbids a statically linked C library in a package)
#   cpack -G TGZ  a tarball with one top folder, for any Linux of this
#                 architecture (link the build static)
# packaging/release makes both. What each installs is chosen by component:
# "program" and "man" are what `cmake --install` installs; "deb" and
# "tarball" hold the files that only one package carries.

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

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip.cmake)

# Debian package.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${RANGEDRAW_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description as plain paragraphs: CPack indents its lines,
# marks the blank ones and puts the summary line before it.
file(READ ${CMAKE_CURRENT_LIST_DIR}/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# Tarball: rangedraw-VERSION-linux-MACHINE.tar.gz, one top folder
# rangedraw-VERSION/.
string(TOLOWER ${CMAKE_SYSTEM_NAME} system)
set(RANGEDRAW_TARBALL_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${system}-${CMAKE_SYSTEM_PROCESSOR})

set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackOptions.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackOptions.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
include(CPack)
