# docsift_add_manual(<name> OUTPUT <file> SOURCES <file>... [COMMITTED <file>])
#
# Adds a target <name>, built by default, that writes the manual sections of the sources,
# in the order given, to <file> with docsift::docsift. The manual is made again when a
# source or docsift changes, but <file> is written only when its bytes change: a manual that
# comes out the same keeps its time stamp, so nothing that depends on it is rebuilt. To use
# the manual in another target, depend on <name> and on <file>. The build fails when
# docsift fails or cannot open a source, and no partial manual is left behind.
# Relative sources are taken from the current source folder, a relative output from the
# current binary folder.
#
# COMMITTED names a copy of the manual kept in the source tree (relative to the current
# source folder), for readers who do not build. It adds:
#   - a test <name>_is_current, which fails while the committed file is missing or differs
#     from what the sources give, naming the first line that differs and the command that
#     refreshes it (the project must enable testing: enable_testing() or include(CTest));
#   - a target <name>_update, not built by default, that writes the fresh manual over the
#     committed file: cmake --build <top build folder> --target <name>_update

function(docsift_add_manual name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT;COMMITTED" "SOURCES")
  if(NOT arg_OUTPUT OR NOT arg_SOURCES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR
      "usage: docsift_add_manual(<name> OUTPUT <file> SOURCES <file>... [COMMITTED <file>])")
  endif()
  if(NOT TARGET docsift::docsift)
    message(FATAL_ERROR "docsift_add_manual: there is no docsift::docsift here. Bring docsift "
      "into this folder first: find_package(docsift), add_subdirectory or FetchContent.")
  endif()
  # Found beside this file, wherever the folder that calls it is.
  set(run_script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/docsiftRun.cmake")
  if(NOT EXISTS "${run_script}")
    message(FATAL_ERROR "docsift_add_manual: ${run_script} is missing. "
      "Install docsift again, or take the whole of its cmake folder.")
  endif()

  cmake_path(ABSOLUTE_PATH arg_OUTPUT BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE
             OUTPUT_VARIABLE output)
  set(sources "")
  foreach(source IN LISTS arg_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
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
    COMMAND ${run} "-DOUTPUT=${output}" -P "${run_script}" -- ${sources}
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${sources} docsift::docsift "${run_script}"
    COMMENT "Extracting the manual ${output_name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${stamp}")

  if(arg_COMMITTED)
    cmake_path(ABSOLUTE_PATH arg_COMMITTED BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
               NORMALIZE OUTPUT_VARIABLE committed)
    add_custom_target(${name}_update
      COMMAND ${run} "-DOUTPUT=${committed}" -P "${run_script}" -- ${sources}
      DEPENDS docsift::docsift
      COMMENT "Refreshing the committed manual ${committed}"
      VERBATIM)
    # Named from the top build folder, the one that every generator can build any target
    # from, and quoted for the shell it will be pasted into.
    _docsift_quote_for_shell("${CMAKE_BINARY_DIR}" build_folder)
    # A test bound to no configuration, so that ctest runs it without -C under the
    # multi-configuration generators too. Every configuration's docsift makes the same
    # manual, so it takes whichever is built, from a file for each naming it.
    set(programs "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.docsift-programs")
    file(GENERATE OUTPUT "${programs}/$<CONFIG>.txt" CONTENT "$<TARGET_FILE:docsift::docsift>")
    add_test(${name}_is_current "${CMAKE_COMMAND}" "-DPROGRAMS=${programs}"
             "-DCOMMITTED=${committed}"
             "-DREFRESH=cmake --build ${build_folder} --target ${name}_update"
             -P "${run_script}" -- ${sources})
  endif()
endfunction()

# `text` as one word of the shell it would be typed into: left alone where it holds nothing
# that the shell treats specially; else in double quotes on Windows, where names hold no
# double quote, and in single quotes elsewhere, each single quote written '"'"'. No
# backslash: the test's arguments reach ctest's own file unescaped, where one would be read
# as an escape.
function(_docsift_quote_for_shell text out_var)
  if(text MATCHES "^[A-Za-z0-9_+=:,./-]+$")
    set(quoted "${text}")
  elseif(CMAKE_HOST_WIN32)
    set(quoted "\"${text}\"")
  else()
    string(REPLACE "'" "'\"'\"'" quoted "${text}")
    set(quoted "'${quoted}'")
  endif()
  set(${out_var} "${quoted}" PARENT_SCOPE)
endfunction()
