# docsift_add_manual(<name> OUTPUT <file> SOURCES <file>... [COMMITTED <file>]
#                    [INSTALL [DESTINATION <folder>]])
#
# Adds a target <name>, built by default, that writes the manual sections of the sources,
# in the order given, to <file> with docsift::docsift. The manual is made again when a
# source or docsift changes, but <file> is written only when its bytes change: a manual that
# comes out the same keeps its time stamp, so nothing that depends on it is rebuilt. To use
# the manual in another target, depend on <name> and on <file>. The build fails when
# docsift fails or cannot open a source, and no partial manual is left behind.
# Relative sources are taken from the current source folder, a relative output from the
# current binary folder. Target names are global: begin <name> with the project's own.
#
# COMMITTED names a copy of the manual kept in the source tree (relative to the current
# source folder), for readers who do not build. It adds:
#   - a test <name>_is_current, which fails while the committed file is missing or its text
#     differs from what the sources give, naming the first line that differs and the command
#     that refreshes it. Line ends are no difference: a checkout may give the file CR LF. It is there when the project enables testing anywhere on the way from
#     its top folder to this one, before or after this call, and ctest finds it from the
#     project's top build folder; when the project enables no testing there, configure
#     says so in one line;
#   - a target <name>_update, not built by default, that writes the fresh manual over the
#     committed file, with LF line ends from any docsift, where its text differs:
#     cmake --build <top build folder> --target <name>_update
#
# INSTALL installs the manual with the project, in DESTINATION (relative to the install
# prefix), by default CMAKE_INSTALL_DOCDIR (GNUInstallDirs), else share/doc/<project>.
#
# The manual is a file of the build machine, made by a docsift that runs there: the one
# DOCSIFT_HOST_PROGRAM names, where it is set; in a cross build that builds docsift from its
# sources, a second docsift built for the build machine; otherwise docsift::docsift.

# The functions below keep these policies, whatever the project that includes this file sets.
cmake_policy(VERSION 3.25)

set(DOCSIFT_HOST_PROGRAM "" CACHE FILEPATH
    "A docsift that runs on the build machine, to make the manuals (cross builds)")

function(docsift_add_manual name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INSTALL" "OUTPUT;COMMITTED;DESTINATION" "SOURCES")
  if(NOT arg_OUTPUT OR NOT arg_SOURCES OR arg_UNPARSED_ARGUMENTS
     OR (DEFINED arg_DESTINATION AND NOT arg_INSTALL))
    message(FATAL_ERROR "usage: docsift_add_manual(<name> OUTPUT <file> SOURCES <file>... "
      "[COMMITTED <file>] [INSTALL [DESTINATION <folder>]])")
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
  # Fetched, docsift's files are in the build tree, where Ninja takes a file that a command
  # depends on, and that nothing makes, for a by-product someone forgot to declare, and CMake
  # warns of it in a host whose policies predate CMP0058. Known to configure, it is neither.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${run_script}")

  cmake_path(ABSOLUTE_PATH arg_OUTPUT BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE
             OUTPUT_VARIABLE output)
  set(sources "")
  foreach(source IN LISTS arg_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
               OUTPUT_VARIABLE source)
    list(APPEND sources "${source}")
  endforeach()
  _docsift_manual_program(program program_depends)
  # Under the generators of several configurations each configuration builds its own
  # docsift, and any of them makes the same manual. Naming none in the command keeps it the
  # same command in every configuration, so that a switch between them runs nothing: it runs
  # the newest that is built, from a file for each configuration that names its docsift.
  set(programs "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.docsift-programs")
  file(GENERATE OUTPUT "${programs}/$<CONFIG>.txt" CONTENT "${program}")
  get_property(several_configurations GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(several_configurations)
    set(run "${CMAKE_COMMAND}" "-DPROGRAMS=${programs}")
  else()
    set(run "${CMAKE_COMMAND}" "-DDOCSIFT=${program}")
  endif()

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

  if(arg_INSTALL)
    if(DEFINED arg_DESTINATION)
      set(destination "${arg_DESTINATION}")
    elseif(CMAKE_INSTALL_DOCDIR)
      set(destination "${CMAKE_INSTALL_DOCDIR}")
    else()
      set(destination "share/doc/${PROJECT_NAME}")
    endif()
    install(FILES "${output}" DESTINATION "${destination}")
  endif()

  if(arg_COMMITTED)
    cmake_path(ABSOLUTE_PATH arg_COMMITTED BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
               NORMALIZE OUTPUT_VARIABLE committed)
    add_custom_target(${name}_update
      COMMAND ${run} "-DUPDATE=${committed}" -P "${run_script}" -- ${sources}
      DEPENDS ${program_depends}
      COMMENT "Refreshing the committed manual ${committed}"
      VERBATIM)
    # Named from the top build folder, the one that every generator can build any target
    # from, and quoted for the shell it will be pasted into.
    _docsift_quote_for_shell("${CMAKE_BINARY_DIR}" build_folder)
    # A test bound to no configuration, so that ctest runs it without -C under the
    # multi-configuration generators too: it runs whichever docsift is built.
    set(test_command "${CMAKE_COMMAND}" "-DPROGRAMS=${programs}" "-DCOMMITTED=${committed}"
        "-DREFRESH=cmake --build ${build_folder} --target ${name}_update"
        -P "${run_script}" -- ${sources})
    add_test(${name}_is_current ${test_command})
    # Testing may be enabled after this call, or above this folder only: where the test must
    # be is known at the end of the project's top folder.
    set_property(GLOBAL APPEND PROPERTY DOCSIFT_CHECKS ${name})
    set_property(GLOBAL PROPERTY DOCSIFT_CHECK_FOLDER_${name} "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(GLOBAL PROPERTY DOCSIFT_CHECK_TOP_${name} "${PROJECT_SOURCE_DIR}")
    set_property(GLOBAL PROPERTY DOCSIFT_CHECK_MANUAL_${name} "${committed}")
    set_property(GLOBAL PROPERTY DOCSIFT_CHECK_COMMAND_${name} "${test_command}")
    get_property(tops GLOBAL PROPERTY DOCSIFT_CHECK_TOPS)
    if(NOT PROJECT_SOURCE_DIR IN_LIST tops)
      cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _docsift_place_checks)
      set_property(GLOBAL APPEND PROPERTY DOCSIFT_CHECK_TOPS "${PROJECT_SOURCE_DIR}")
    endif()
  endif()
endfunction()

# Run at the end of a project's top folder, for the tests of the committed manuals that its
# folders declare: ctest reads the tests of a folder only where testing is enabled in it and
# in every folder above it. Where the project enables testing on the way from its top to the
# manual's folder but not all the way, the test is added to the top folder as well, and
# testing enabled there if it is not; where it enables testing nowhere on that way,
# configure says so, once for all such manuals. Other projects' choices are theirs: in a
# superproject that enables no testing, a library's tests are found from its own folder.
function(_docsift_place_checks)
  set(top "${CMAKE_CURRENT_SOURCE_DIR}")
  get_property(checks GLOBAL PROPERTY DOCSIFT_CHECKS)
  set(unchecked "")
  set(enable_at_top FALSE)
  foreach(check IN LISTS checks)
    get_property(check_top GLOBAL PROPERTY DOCSIFT_CHECK_TOP_${check})
    if(NOT check_top STREQUAL top)
      continue()
    endif()
    get_property(folder GLOBAL PROPERTY DOCSIFT_CHECK_FOLDER_${check})
    get_property(manual GLOBAL PROPERTY DOCSIFT_CHECK_MANUAL_${check})
    get_property(test_command GLOBAL PROPERTY DOCSIFT_CHECK_COMMAND_${check})
    set(wanted "${CMAKE_TESTING_ENABLED}")
    set(reached TRUE)
    while(folder AND NOT folder STREQUAL top)
      get_directory_property(enabled DIRECTORY "${folder}" DEFINITION CMAKE_TESTING_ENABLED)
      if(enabled)
        set(wanted TRUE)
      else()
        set(reached FALSE)
      endif()
      get_directory_property(folder DIRECTORY "${folder}" PARENT_DIRECTORY)
    endwhile()
    if(NOT wanted)
      cmake_path(RELATIVE_PATH manual BASE_DIRECTORY "${CMAKE_SOURCE_DIR}")
      list(APPEND unchecked "${manual}")
      continue()
    endif()
    if(NOT CMAKE_TESTING_ENABLED)
      set(enable_at_top TRUE)
    endif()
    if(NOT reached)
      add_test(${check}_is_current ${test_command})
    endif()
  endforeach()
  if(enable_at_top)
    # In a call of its own: enable_testing() in this function would enable it in the
    # function's scope alone.
    cmake_language(DEFER CALL enable_testing)
  endif()
  if(unchecked)
    list(JOIN unchecked ", " unchecked)
    message(STATUS "docsift: testing is not enabled, so no test checks that the committed "
      "manual is current (${unchecked}): enable_testing() or include(CTest) adds one")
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
  get_property(said GLOBAL PROPERTY DOCSIFT_MANUAL_PROGRAM_SAID)
  if(NOT said)
    message(STATUS "docsift for the manuals: ${which}")
    set_property(GLOBAL PROPERTY DOCSIFT_MANUAL_PROGRAM_SAID TRUE)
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
