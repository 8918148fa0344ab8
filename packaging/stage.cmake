# Run by CPack on the installed tree, before it is packed, to give each package the shape
# its users expect:
#   .deb     as Debian wants it: the licence called copyright, the manual page and the
#            changelog compressed by gzip -n (so that the same sources give the same
#            package), no .comment section in the program, and lintian's overrides;
#   tarball  one folder with README.md, LICENSE, the changelog and the examples at its top,
#            beside bin/ and share/man/.
set(root "${CPACK_TEMPORARY_DIRECTORY}/${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docs "${root}/${CPACK_DOCSIFT_DOCDIR}")

# The compiler's notes of its version, one per object linked in, are of no use to anyone.
if(CPACK_DOCSIFT_OBJCOPY)
  execute_process(COMMAND "${CPACK_DOCSIFT_OBJCOPY}" --remove-section=.comment
                          "${root}/${CPACK_DOCSIFT_BINDIR}/docsift"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  file(RENAME "${docs}/LICENSE" "${docs}/copyright")
  file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
  file(COPY_FILE "${CPACK_DOCSIFT_SOURCE_DIR}/packaging/lintian-overrides"
       "${root}/share/lintian/overrides/docsift")
  if(NOT CPACK_DOCSIFT_GZIP)
    message(FATAL_ERROR "the Debian package needs gzip")
  endif()
  execute_process(COMMAND "${CPACK_DOCSIFT_GZIP}" -9 -n "${docs}/changelog"
                          "${root}/${CPACK_DOCSIFT_MANDIR}/man1/docsift.1"
                  COMMAND_ERROR_IS_FATAL ANY)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  foreach(name README.md LICENSE changelog examples)
    file(RENAME "${docs}/${name}" "${root}/${name}")
  endforeach()
  file(REMOVE_RECURSE "${root}/share/doc")
endif()
