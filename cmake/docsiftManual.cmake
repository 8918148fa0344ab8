# docsift_add_manual(<name> OUTPUT <file> SOURCES <file>...)
#
# Adds a target <name>, built by default, that writes the manual sections of the sources,
# in the order given, to <file> with docsift::docsift. The manual is rebuilt when a source
# or docsift changes; the build fails when docsift fails or reports a file it cannot open,
# and no partial manual is left behind. Relative sources are taken from the current source
# folder, a relative output from the current binary folder.

set(_docsift_run_script "${CMAKE_CURRENT_LIST_DIR}/docsiftRun.cmake")

function(docsift_add_manual name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT" "SOURCES")
  if(NOT arg_OUTPUT OR NOT arg_SOURCES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "usage: docsift_add_manual(<name> OUTPUT <file> SOURCES <file>...)")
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

  cmake_path(GET output FILENAME output_name)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DDOCSIFT=$<TARGET_FILE:docsift::docsift>"
            "-DOUTPUT=${output}" -P "${_docsift_run_script}" -- ${sources}
    DEPENDS ${sources} docsift::docsift "${_docsift_run_script}"
    COMMENT "Extracting the manual ${output_name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${output}")
endfunction()
