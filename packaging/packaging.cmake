# The packages that CPack makes of what install.cmake installs: a Debian package of the
# ordinary build, a tarball of the static build (DOCSIFT_STATIC), whose one program runs on
# any Linux of its processor family, and a .zip for Windows.

set(CPACK_PACKAGE_VENDOR "the docsift developers")
set(CPACK_PACKAGE_CONTACT "docsift developers <maintainers@users.noreply.c-seed-3ffa1b5d.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assemble a plain-text manual from comments in source files")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# Each package shaped by packaging/stage.cmake, which CPack runs with what it needs.
find_program(DOCSIFT_GZIP gzip)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/stage.cmake)
set(CPACK_DOCSIFT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_DOCSIFT_GZIP ${DOCSIFT_GZIP})
set(CPACK_DOCSIFT_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_DOCSIFT_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_DOCSIFT_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_DOCSIFT_DOCDIR ${CMAKE_INSTALL_DOCDIR})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
  include(CPack)
  return()
endif()

set(CPACK_PACKAGE_DESCRIPTION "\
docsift reads C sources in order and copies every manual section written in
their comments, between a line that begins with /*man-start* and a line that
begins with **man-end, to standard output behind a five-space indent, each
section closed by a rule of dashes. The layout is fixed to the byte, so the
manuals it makes diff cleanly and can be kept under version control.

A CMake package comes with it: docsift_add_manual() builds a manual as part of
a project, and tests that a copy committed to the sources is still current.")
if(DOCSIFT_STATIC)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME
      ${PROJECT_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}-static)
else()
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
