# What `cmake --install` puts where. On Windows a flat folder for the .zip; elsewhere the
# usual tree, with the CMake package that gives other projects docsift_add_manual().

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
