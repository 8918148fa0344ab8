# The release's source archive, run by the target dist:
#
#   cmake -DSOURCE_DIR=<docsift's sources> -DVERSION=<version> -DOUTPUT_DIR=<folder> -P this
#
# writes to <folder>:
#   docsift-<version>.tar.gz  the committed tree (HEAD), in one folder docsift-<version>/,
#                             each file's time the commit's, owned by root, modes 0644 and
#                             0755, compressed without a name or a time: the same commit
#                             gives the same bytes from any clone, anywhere, at any time;
#   SHA256SUMS                its SHA-256, as sha256sum -c reads it;
#   PKGBUILD                  the Arch Linux recipe that builds the package from it, with
#                             its hash (packaging/PKGBUILD.in: no file in the archive can
#                             hold the archive's own hash).
cmake_minimum_required(VERSION 3.25)

foreach(name SOURCE_DIR VERSION OUTPUT_DIR)
  if("${${name}}" STREQUAL "")
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<folder> -DVERSION=<version> "
      "-DOUTPUT_DIR=<folder> -P dist.cmake")
  endif()
endforeach()
find_program(GIT git)
find_program(GZIP gzip)
if(NOT GIT OR NOT GZIP)
  message(FATAL_ERROR "The source archive is made with git and gzip: install them.")
endif()
execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status
                ERROR_QUIET)
file(REAL_PATH "${SOURCE_DIR}" source_dir)
if(NOT status EQUAL 0 OR NOT top STREQUAL source_dir)
  message(FATAL_ERROR "The source archive is made from a git clone of docsift, and "
    "${SOURCE_DIR} is none: make it in a clone.")
endif()
execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                OUTPUT_VARIABLE changes)
if(NOT changes STREQUAL "")
  message(WARNING "The archive holds the commit HEAD, without the changes not committed:\n${changes}")
endif()

set(name docsift-${VERSION})
set(archive "${OUTPUT_DIR}/${name}.tar.gz")
# Whatever the builder's git configuration says: no line ends converted, git's own modes.
execute_process(
  COMMAND "${GIT}" -C "${SOURCE_DIR}" -c core.autocrlf=false -c core.eol=lf -c tar.umask=022
          archive --format=tar "--prefix=${name}/" HEAD
  COMMAND "${GZIP}" -9 -n
  OUTPUT_FILE "${archive}.partial"
  COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${archive}.partial" "${archive}")

file(SHA256 "${archive}" hash)
file(WRITE "${OUTPUT_DIR}/SHA256SUMS" "${hash}  ${name}.tar.gz\n")
include("${SOURCE_DIR}/packaging/versions.cmake")
docsift_package_versions("${VERSION}" deb_version rpm_version DOCSIFT_PKGVER)
set(DOCSIFT_VERSION "${VERSION}")
set(DOCSIFT_ARCHIVE_SHA256 "${hash}")
configure_file("${SOURCE_DIR}/packaging/PKGBUILD.in" "${OUTPUT_DIR}/PKGBUILD" @ONLY)
message(STATUS "${archive}\n   SHA-256 ${hash}")
