# What `cmake --install` puts where. docsift's own build on Windows: a flat folder for the
# .zip; elsewhere, and wherever docsift is installed with another project, the usual tree,
# with the CMake package that gives other projects docsift_add_manual().

if(WIN32 AND PROJECT_IS_TOP_LEVEL)
  # A folder to unpack and use: the program, which needs no DLL beside it, and what to
  # read, with the manual pages rendered for readers without man; docsift-manual too, which
  # a Meson project runs with Git for Windows' sh.
  install(TARGETS docsift RUNTIME DESTINATION .)
  install(PROGRAMS hooks/docsift-manual DESTINATION .)
  install(FILES README.md DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES CHANGELOG.md DESTINATION .)
  install(DIRECTORY examples docs DESTINATION .)
  find_program(DOCSIFT_MANDOC mandoc)
  if(DOCSIFT_MANDOC)
    set(pages "")
    foreach(name docsift docsift-manual)
      set(page ${PROJECT_BINARY_DIR}/${name}.html)
      add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -DMANDOC=${DOCSIFT_MANDOC} -DPAGE=${PROJECT_SOURCE_DIR}/man/${name}.1
                -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/packaging/render_manual.cmake
        DEPENDS man/${name}.1 packaging/render_manual.cmake
        VERBATIM)
      list(APPEND pages ${page})
    endforeach()
    add_custom_target(docsift_manual_html ALL DEPENDS ${pages})
    install(FILES ${pages} DESTINATION .)
  else()
    # The program builds; the package, which must not go without its manual, does not.
    message(WARNING "mandoc not found: docsift.exe builds, but its .zip cannot be made")
    install(CODE "message(FATAL_ERROR \"docsift.html, the manual page, needs mandoc: \"
                  \"install it (Debian: apt-get install mandoc), configure and build again\")")
  endif()
  return()
endif()

include(CMakePackageConfigHelpers)
if(PROJECT_IS_TOP_LEVEL)
  include(GNUInstallDirs)
  set(bin_dir ${CMAKE_INSTALL_BINDIR})
  set(lib_dir ${CMAKE_INSTALL_LIBDIR})
  set(man_dir ${CMAKE_INSTALL_MANDIR})
  set(doc_dir ${CMAKE_INSTALL_DOCDIR})
else()
  # In another project's install: the folders that project names (with GNUInstallDirs), else
  # GNU's, never added to its cache; and docsift's documents in a folder named for docsift,
  # never in the project's own.
  set(bin_dir bin)
  set(lib_dir lib)
  set(data_dir share)
  if(CMAKE_INSTALL_BINDIR)
    set(bin_dir ${CMAKE_INSTALL_BINDIR})
  endif()
  if(CMAKE_INSTALL_LIBDIR)
    set(lib_dir ${CMAKE_INSTALL_LIBDIR})
  endif()
  if(CMAKE_INSTALL_DATAROOTDIR)
    set(data_dir ${CMAKE_INSTALL_DATAROOTDIR})
  endif()
  set(man_dir ${data_dir}/man)
  if(CMAKE_INSTALL_MANDIR)
    set(man_dir ${CMAKE_INSTALL_MANDIR})
  endif()
  set(doc_dir ${data_dir}/doc/docsift)
endif()

install(TARGETS docsift EXPORT docsiftTargets RUNTIME DESTINATION ${bin_dir})
# The committed manual's check and refresh, beside the program, for Meson projects.
install(PROGRAMS hooks/docsift-manual DESTINATION ${bin_dir})

# The usual tree. Each package shapes it as its users expect (packaging/stage.cmake).
install(FILES man/docsift.1 man/docsift-manual.1 DESTINATION ${man_dir}/man1)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${doc_dir})
# docs/ beside the README, whose links lead there.
install(DIRECTORY examples docs DESTINATION ${doc_dir})

# The CMake package: docsift::docsift and docsift_add_manual().
set(DOCSIFT_CONFIG_DIR ${lib_dir}/cmake/docsift)
install(EXPORT docsiftTargets NAMESPACE docsift:: DESTINATION ${DOCSIFT_CONFIG_DIR})
configure_package_config_file(cmake/docsiftConfig.cmake.in
  ${PROJECT_BINARY_DIR}/docsiftConfig.cmake INSTALL_DESTINATION ${DOCSIFT_CONFIG_DIR})
# A program runs whatever the consumer's pointer size.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/docsiftConfigVersion.cmake
  VERSION ${docsift_own_version} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
  ${PROJECT_BINARY_DIR}/docsiftConfig.cmake
  ${PROJECT_BINARY_DIR}/docsiftConfigVersion.cmake
  cmake/docsiftManual.cmake
  cmake/docsiftRun.cmake
  DESTINATION ${DOCSIFT_CONFIG_DIR})
