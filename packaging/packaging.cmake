# What `cmake --install` puts where, and the packages that CPack makes of it: a Debian
# package of the ordinary build, a tarball of the static build (DOCSIFT_STATIC), whose one
# program runs on any Linux of its processor family, and a .zip for Windows.

set(CPACK_PACKAGE_VENDOR "the docsift developers")
set(CPACK_PACKAGE_CONTACT "docsift developers <maintainers@users.noreply.c-seed-3ffa1b5d.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assemble a plain-text manual from comments in source files")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # A folder to unpack and use: the program, which needs no DLL beside it, and what to
  # read, with the manual page rendered for readers without man.
  install(TARGETS docsift RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(DIRECTORY examples DESTINATION .)
  find_program(DOCSIFT_MANDOC mandoc)
  if(DOCSIFT_MANDOC)
    set(page ${PROJECT_BINARY_DIR}/docsift.html)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DMANDOC=${DOCSIFT_MANDOC} -DPAGE=${PROJECT_SOURCE_DIR}/man/docsift.1
              -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/packaging/render_manual.cmake
      DEPENDS man/docsift.1 packaging/render_manual.cmake
      VERBATIM)
    add_custom_target(docsift_manual_html ALL DEPENDS ${page})
    install(FILES ${page} DESTINATION .)
  else()
    message(WARNING "mandoc not found: the Windows package goes without its manual page")
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
  include(CPack)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS docsift EXPORT docsiftTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page and the changelog go in compressed, as Debian wants them, by gzip -n, so
# that the same sources give the same package byte for byte.
find_program(DOCSIFT_GZIP gzip)
if(DOCSIFT_GZIP)
  set(compressed ${PROJECT_BINARY_DIR}/compressed)
  add_custom_command(
    OUTPUT ${compressed}/docsift.1.gz ${compressed}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/docsift.1
            ${PROJECT_SOURCE_DIR}/packaging/changelog ${compressed}
    COMMAND ${DOCSIFT_GZIP} -9 -n -f ${compressed}/docsift.1 ${compressed}/changelog
    DEPENDS man/docsift.1 packaging/changelog
    VERBATIM)
  add_custom_target(docsift_compressed_docs ALL
    DEPENDS ${compressed}/docsift.1.gz ${compressed}/changelog.gz)
  install(FILES ${compressed}/docsift.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${compressed}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES man/docsift.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(DIRECTORY examples DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The CMake package: docsift::docsift and docsift_add_manual().
set(DOCSIFT_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/docsift)
install(EXPORT docsiftTargets NAMESPACE docsift:: DESTINATION ${DOCSIFT_CONFIG_DIR})
configure_package_config_file(cmake/docsiftConfig.cmake.in
  ${PROJECT_BINARY_DIR}/docsiftConfig.cmake INSTALL_DESTINATION ${DOCSIFT_CONFIG_DIR})
# A program runs whatever the consumer's pointer size.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/docsiftConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
  ${PROJECT_BINARY_DIR}/docsiftConfig.cmake
  ${PROJECT_BINARY_DIR}/docsiftConfigVersion.cmake
  cmake/docsiftManual.cmake
  cmake/docsiftRun.cmake
  DESTINATION ${DOCSIFT_CONFIG_DIR})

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
