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
#
# The manual is a file of the build machine, made by a docsift that runs there: the one
# DOCSIFT_HOST_PROGRAM names, where it is set; in a cross build that builds docsift from its
# sources, a second docsift built for the build machine; otherwise docsift::docsift.

set(DOCSIFT_HOST_PROGRAM "" CACHE FILEPATH
    "A docsift that runs on the build machine, to make the manuals (cross builds)")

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
  _docsift_manual_program(program program_depends)
  set(run "${CMAKE_COMMAND}" "-DDOCSIFT=${program}")

  # The command's own output is a stamp, touched on every run, so that it runs again only
  # when an input changes; the manual is its by-product, written only when its bytes do.
  cmake_path(GET output FILENAME output_name)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.docsift-stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    BYPRODUCTS "${output}"
    COMMAND ${run} "-DOUTPUT=${output}" -P "${run_script}" -- ${sources}
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${sources} ${program_depends} "${run_script}"
    COMMENT "Extracting the manual ${output_name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${stamp}")

  if(arg_COMMITTED)
    cmake_path(ABSOLUTE_PATH arg_COMMITTED BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
               NORMALIZE OUTPUT_VARIABLE committed)
    add_custom_target(${name}_update
      COMMAND ${run} "-DOUTPUT=${committed}" -P "${run_script}" -- ${sources}
      DEPENDS ${program_depends}
      COMMENT "Refreshing the committed manual ${committed}"
      VERBATIM)
    # Named from the top build folder, the one that every generator can build any target
    # from, and quoted for the shell it will be pasted into.
    _docsift_quote_for_shell("${CMAKE_BINARY_DIR}" build_folder)
    # A test bound to no configuration, so that ctest runs it without -C under the
    # multi-configuration generators too. Every configuration's docsift makes the same
    # manual, so it takes whichever is built, from a file for each naming it.
    set(programs "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.docsift-programs")
    file(GENERATE OUTPUT "${programs}/$<CONFIG>.txt" CONTENT "${program}")
    add_test(${name}_is_current "${CMAKE_COMMAND}" "-DPROGRAMS=${programs}"
             "-DCOMMITTED=${committed}"
             "-DREFRESH=cmake --build ${build_folder} --target ${name}_update"
             -P "${run_script}" -- ${sources})
  endif()
endfunction()

# The docsift that makes the manuals: its path in `program_var` (a generator expression for
# one built here), and what a command that runs it depends on in `depends_var`. Said once,
# at the first manual.
function(_docsift_manual_program program_var depends_var)
  get_property(build_machine_program GLOBAL PROPERTY DOCSIFT_BUILD_MACHINE_PROGRAM)
  if(DOCSIFT_HOST_PROGRAM)
    if(NOT EXISTS "${DOCSIFT_HOST_PROGRAM}" OR IS_DIRECTORY "${DOCSIFT_HOST_PROGRAM}")
      message(FATAL_ERROR "DOCSIFT_HOST_PROGRAM names no file:\n"
        "  ${DOCSIFT_HOST_PROGRAM}\n"
        "Give the full path of a docsift that runs on this machine, or leave it empty.")
    endif()
    set(program "${DOCSIFT_HOST_PROGRAM}")
    set(depends "${DOCSIFT_HOST_PROGRAM}")
    set(which "${DOCSIFT_HOST_PROGRAM}, as DOCSIFT_HOST_PROGRAM says")
  elseif(build_machine_program)
    get_property(build_machine_target GLOBAL PROPERTY DOCSIFT_BUILD_MACHINE_TARGET)
    set(program "${build_machine_program}")
    set(depends ${build_machine_target} "${build_machine_program}")
    set(which "${build_machine_program}, built for the build machine (a cross build)")
  else()
    set(program "$<TARGET_FILE:docsift::docsift>")
    set(depends docsift::docsift)
    get_target_property(imported docsift::docsift IMPORTED)
    if(imported)
      get_target_property(location docsift::docsift LOCATION)
      set(which "${location}, installed")
    else()
      set(which "docsift::docsift, built here")
    endif()
  endif()
  get_property(said GLOBAL PROPERTY _DOCSIFT_MANUAL_PROGRAM_SAID)
  if(NOT said)
    message(STATUS "docsift for the manuals: ${which}")
    set_property(GLOBAL PROPERTY _DOCSIFT_MANUAL_PROGRAM_SAID TRUE)
  endif()
  set(${program_var} "${program}" PARENT_SCOPE)
  set(${depends_var} "${depends}" PARENT_SCOPE)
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
