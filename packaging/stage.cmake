# Run by CPack on the installed tree, before it is packed, to give each package the shape
# its users expect:
#   .deb     as Debian wants it: the licence called copyright, the manual page and a
#            changelog in Debian's form compressed by gzip -n (so that the same sources
#            give the same package), no .comment section in the program, and lintian's
#            overrides;
#   .rpm     the licence in share/licenses, the manual page compressed by gzip -n;
#   tarball  one folder with README.md, LICENSE, CHANGELOG.md, the examples and docs/ at
#            its top, beside bin/ and share/man/;
#   every package, the .zip too: each file and folder with its proper mode and the
#            commit's time.
set(root "${CPACK_TEMPORARY_DIRECTORY}/${CPACK_PACKAGING_INSTALL_PREFIX}")

# Every time stamp in a package is the commit's, so that the same commit gives the same
# package, whoever builds it and whenever: CPack takes SOURCE_DATE_EPOCH for them. Where the
# builder sets it, theirs wins. The commit's time is in packaging/source-date in a tree that
# git archive made, and in a clone git knows it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(STRINGS "${CPACK_DOCSIFT_SOURCE_DIR}/packaging/source-date" commit_time LIMIT_COUNT 1)
  if(NOT commit_time MATCHES "^[0-9]+$" AND CPACK_DOCSIFT_GIT)
    execute_process(COMMAND "${CPACK_DOCSIFT_GIT}" -C "${CPACK_DOCSIFT_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT commit_time MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The packages take their time stamps from docsift's commit, and these "
      "sources have none: no git, and not a tree from git archive. Set SOURCE_DATE_EPOCH.")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
endif()
set(docs "${root}/${CPACK_DOCSIFT_DOCDIR}")

# The tarball and the .zip name each file's owner, which CPack takes from whoever runs it:
# made by anyone but root they would carry that user, and differ from everyone else's.
if(CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$" AND CMAKE_HOST_UNIX)
  execute_process(COMMAND id -u OUTPUT_VARIABLE builder OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT builder STREQUAL "0")
    message(FATAL_ERROR "The ${CPACK_GENERATOR} package names each file's owner, and CPack takes "
      "the builder's: make it as root or under fakeroot (fakeroot cpack), so that its files are "
      "root's, the same bytes whoever builds it.")
  endif()
endif()

# The compiler's notes of its version, one per object linked in, are of no use to anyone.
if(CPACK_DOCSIFT_OBJCOPY AND NOT CPACK_GENERATOR STREQUAL "ZIP")
  execute_process(COMMAND "${CPACK_DOCSIFT_OBJCOPY}" --remove-section=.comment
                          "${root}/${CPACK_DOCSIFT_BINDIR}/docsift"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
# Stripping a Windows program stamps it with the time of day; copied once more, now that
# SOURCE_DATE_EPOCH is set, it carries the commit's time instead.
if(CPACK_DOCSIFT_OBJCOPY AND CPACK_GENERATOR STREQUAL "ZIP")
  file(GLOB_RECURSE windows_program "${CPACK_TEMPORARY_DIRECTORY}/docsift.exe")
  execute_process(COMMAND "${CPACK_DOCSIFT_OBJCOPY}" ${windows_program} COMMAND_ERROR_IS_FATAL ANY)
endif()

if(CPACK_GENERATOR MATCHES "^(DEB|RPM)$" AND NOT CPACK_DOCSIFT_GZIP)
  message(FATAL_ERROR "the ${CPACK_GENERATOR} package needs gzip")
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  file(RENAME "${docs}/LICENSE" "${docs}/copyright")
  file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
  file(COPY_FILE "${CPACK_DOCSIFT_SOURCE_DIR}/packaging/lintian-overrides"
       "${root}/share/lintian/overrides/docsift")
  file(COPY_FILE "${CPACK_DOCSIFT_SOURCE_DIR}/packaging/debian-changelog" "${docs}/changelog")
  execute_process(COMMAND "${CPACK_DOCSIFT_GZIP}" -9 -n "${docs}/changelog"
                          "${root}/${CPACK_DOCSIFT_MANDIR}/man1/docsift.1"
                          "${root}/${CPACK_DOCSIFT_MANDIR}/man1/docsift-manual.1"
                  COMMAND_ERROR_IS_FATAL ANY)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  file(MAKE_DIRECTORY "${root}/share/licenses/docsift")
  file(RENAME "${docs}/LICENSE" "${root}/share/licenses/docsift/LICENSE")
  execute_process(COMMAND "${CPACK_DOCSIFT_GZIP}" -9 -n "${root}/${CPACK_DOCSIFT_MANDIR}/man1/docsift.1"
                          "${root}/${CPACK_DOCSIFT_MANDIR}/man1/docsift-manual.1"
                  COMMAND_ERROR_IS_FATAL ANY)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  foreach(name README.md LICENSE CHANGELOG.md examples docs)
    file(RENAME "${docs}/${name}" "${root}/${name}")
  endforeach()
  file(REMOVE_RECURSE "${root}/share/doc")
endif()

# Modes set, not kept: a tree from an archive extracted as root keeps the archive's modes
# (git archive gives 0664), and a file copied from it would carry them into the package.
# Folders and the programs 0755, everything else 0644.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
file(GLOB_RECURSE program "${CPACK_TEMPORARY_DIRECTORY}/*")
list(FILTER program INCLUDE REGEX "(/bin/docsift|/bin/docsift-manual|/docsift\\.exe|/docsift-manual)$")
if(NOT program)
  message(FATAL_ERROR "no docsift program in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
file(CHMOD ${program} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)

# Times set, not kept: CPack's archives write the commit's time whatever a file says, but
# rpmbuild only brings a later time down to it, and a clone that git pulled into keeps the
# older times of the files the pull did not change.
if(CMAKE_HOST_UNIX)
  find_program(DOCSIFT_TOUCH touch)
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  execute_process(COMMAND "${DOCSIFT_TOUCH}" -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${staged}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
