# docsift_add_manual(<name> OUTPUT <file> SOURCES <file>... [COMMITTED <file>])
#
# Adds a target <name>, built by default, that writes the manual sections of the sources,
# in the order given, to <file> with docsift::docsift. The manual is made again when a
# source or docsift changes, but <file> is written only when its bytes change: a manual that
# comes out the same keeps its time stamp, so nothing that depends on it is rebuilt. To use
# the manual in another target, depend on <name> and on <file>. The build fails when
# docsift fails or reports a file it cannot open, and no partial manual is left behind.
# Relative sources are taken from the current source folder, a relative output from the
# current binary folder.
#
# COMMITTED names a copy of the manual kept in the source tree (relative to the current
# source folder), for readers who do not build. It adds:
#   - a test <name>_is_current, which fails while the committed file differs from what the
#     sources give, naming the first line that differs and the command that refreshes it
#     (the project must enable testing: enable_testing() or include(CTest));
#   - a target <name>_update, not built by default, that writes the fresh manual over the
#     committed file: cmake --build <build folder> --target <name>_update

set(_docsift_run_script "${CMAKE_CURRENT_LIST_DIR}/docsiftRun.cmake")

function(docsift_add_manual name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT;COMMITTED" "SOURCES")
  if(NOT arg_OUTPUT OR NOT arg_SOURCES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR
      "usage: docsift_add_manual(<name> OUTPUT <file> SOURCES <file>... [COMMITTED <file>])")
  endif()
  if(NOT TARGET docsift::docsift)
    message(FATAL_ERROR "docsift_add_manual: there is no docsift::docsift target")
  endif()

  cmake_path(ABSOLUTE_PATH arg_OUTPUT BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
             OUTPUT_VARIABLE output)
  set(sources "")
  foreach(source IN LISTS arg_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
               OUTPUT_VARIABLE source)
    list(APPEND sources "${source}")
  endforeach()
  set(run "${CMAKE_COMMAND}" "-DDOCSIFT=$<TARGET_FILE:docsift::docsift>")

  # The command's own output is a stamp, touched on every run, so that it runs again only
  # when an input changes; the manual is its by-product, written only when its bytes do.
  cmake_path(GET output FILENAME output_name)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.docsift-stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    BYPRODUCTS "${output}"
    COMMAND ${run} "-DOUTPUT=${output}" -P "${_docsift_run_script}" -- ${sources}
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${sources} docsift::docsift "${_docsift_run_script}"
    COMMENT "Extracting the manual ${output_name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${stamp}")

  if(arg_COMMITTED)
    cmake_path(ABSOLUTE_PATH arg_COMMITTED BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
               OUTPUT_VARIABLE committed)
    add_custom_target(${name}_update
      COMMAND ${run} "-DOUTPUT=${committed}" -P "${_docsift_run_script}" -- ${sources}
      DEPENDS docsift::docsift
      COMMENT "Refreshing the committed manual ${committed}"
      VERBATIM)
    add_test(NAME ${name}_is_current
      COMMAND ${run} "-DCOMMITTED=${committed}"
              "-DREFRESH=cmake --build ${CMAKE_BINARY_DIR} --target ${name}_update"
              -P "${_docsift_run_script}" -- ${sources})
  endif()
endfunction()
