# What `cmake --install` puts where. On Windows a flat folder for the .zip; elsewhere the
# usual tree, with the CMake package that gives other projects docsift_add_manual().

if(WIN32)
  # A folder to unpack and use: the program, which needs no DLL beside it, and what to
  # read, with the manual page rendered for readers without man.
  install(TARGETS docsift RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES packaging/changelog DESTINATION . RENAME changelog.txt)
  install(DIRECTORY examples docs DESTINATION .)
  set(page ${PROJECT_BINARY_DIR}/docsift.html)
  find_program(DOCSIFT_MANDOC mandoc)
  if(DOCSIFT_MANDOC)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DMANDOC=${DOCSIFT_MANDOC} -DPAGE=${PROJECT_SOURCE_DIR}/man/docsift.1
              -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/packaging/render_manual.cmake
      DEPENDS man/docsift.1 packaging/render_manual.cmake
      VERBATIM)
    add_custom_target(docsift_manual_html ALL DEPENDS ${page})
  else()
    # The program builds; the package, which must not go without its manual, does not.
    message(WARNING "mandoc not found: docsift.exe builds, but its .zip cannot be made")
    install(CODE "message(FATAL_ERROR \"docsift.html, the manual page, needs mandoc: \"
                  \"install it (Debian: apt-get install mandoc), configure and build again\")")
  endif()
  install(FILES ${page} DESTINATION .)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS docsift EXPORT docsiftTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The usual tree. Each package shapes it as its users expect (packaging/stage.cmake).
install(FILES man/docsift.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
# docs/ beside the README, whose links lead there.
install(DIRECTORY examples docs DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
