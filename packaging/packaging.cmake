# The packages that CPack makes of what install.cmake installs: a Debian package of the
# ordinary build, a tarball of the static build (DOCSIFT_STATIC), whose one program runs on
# any Linux of its processor family, and a .zip for Windows.

set(CPACK_PACKAGE_VENDOR "the docsift developers")
set(CPACK_PACKAGE_CONTACT "docsift developers <maintainers@users.noreply.c-seed-3ffa1b5d.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assemble a plain-text manual from comments in source files")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Each package's own form of the version, which orders a version between releases before
# the release it leads to; the file names of the archive, the tarball and the .zip take
# the version as it stands.
include(${CMAKE_CURRENT_LIST_DIR}/versions.cmake)
docsift_package_versions(${docsift_own_version} deb_version rpm_version arch_version)
set(CPACK_DEBIAN_PACKAGE_VERSION ${deb_version})
set(CPACK_RPM_PACKAGE_VERSION ${rpm_version})

# The release's source archive, its SHA256SUMS and its PKGBUILD, in the build folder, from
# the commit at HEAD: cmake --build --preset release --target dist.
add_custom_target(dist
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DVERSION=${docsift_own_version}"
          "-DOUTPUT_DIR=${PROJECT_BINARY_DIR}" -P "${PROJECT_SOURCE_DIR}/packaging/dist.cmake"
  COMMENT "Making the source archive docsift-${docsift_own_version}.tar.gz"
  VERBATIM)

# Each package shaped by packaging/stage.cmake, which CPack runs with what it needs.
find_program(DOCSIFT_GZIP gzip)
find_program(DOCSIFT_BSDTAR bsdtar)
find_package(Git QUIET)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/stage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/finish.cmake)
set(CPACK_DOCSIFT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_DOCSIFT_GZIP ${DOCSIFT_GZIP})
set(CPACK_DOCSIFT_BSDTAR ${DOCSIFT_BSDTAR})
set(CPACK_DOCSIFT_GIT ${GIT_EXECUTABLE})
set(CPACK_DOCSIFT_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_DOCSIFT_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_DOCSIFT_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_DOCSIFT_DOCDIR ${CMAKE_INSTALL_DOCDIR})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${docsift_own_version}-windows-${CMAKE_SYSTEM_PROCESSOR})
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
      ${PROJECT_NAME}-${docsift_own_version}-linux-${CMAKE_SYSTEM_PROCESSOR}-static)
else()
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# An RPM of the same install, with cpack -G RPM: the documents and the licence marked as
# such (the licence where RPM-based systems keep licences: packaging/stage.cmake moves it),
# no folder that the system owns, and the same bytes from the same commit: the commit's time
# (SOURCE_DATE_EPOCH) for the build time and every file's, and no build host's name.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Development/Tools")
set(CPACK_RPM_PACKAGE_SUMMARY "Assemble a plain-text manual from comments in source files")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_SOURCE_DIR}/packaging/rpm-changelog)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/lib/cmake /usr/share/man /usr/share/man/man1 /usr/share/licenses)
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none")
set(doc_files README.md CHANGELOG.md)
file(GLOB_RECURSE more_doc_files RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/docs/* ${PROJECT_SOURCE_DIR}/examples/*)
list(APPEND doc_files ${more_doc_files})
list(TRANSFORM doc_files PREPEND "%doc /usr/${CMAKE_INSTALL_DOCDIR}/")
set(CPACK_RPM_USER_FILELIST ${doc_files} "%license /usr/share/licenses/docsift/LICENSE")

include(CPack)
