# docsift for the build machine, in a cross build of a project that brings docsift in.
#
# The docsift built for the target may not run here at all, and under an emulator it need
# not write the bytes of a native build's manual (a Windows docsift writes CR LF). A manual
# is a file of the build machine, so it is made by a docsift built from these same sources
# with the build machine's own compiler, in a nested build that the manuals wait for.
# docsift_add_manual() finds it through the global properties set at the end.

set(host_dir "${CMAKE_CURRENT_BINARY_DIR}/build-machine")
if(CMAKE_HOST_WIN32)
  set(host_program "${host_dir}/bin/docsift.exe")
else()
  set(host_program "${host_dir}/bin/docsift")
endif()

# Cross environments often name the target's compiler and flags in CC, CXX, CXXFLAGS and
# the like, or a toolchain file in CMAKE_TOOLCHAIN_FILE, which a fresh configure would take:
# the nested one is made without them. CXX_FOR_BUILD, where it is set, names the build
# machine's compiler, as Autotools and Debian's cross builds name it. The program is the
# same in every configuration of the outer build, so it is built once, optimised.
set(host_options -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDOCSIFT_INSTALL=OFF
    "-DCMAKE_RUNTIME_OUTPUT_DIRECTORY_RELEASE=${host_dir}/bin")
if(DEFINED ENV{CXX_FOR_BUILD})
  list(APPEND host_options "-DCMAKE_CXX_COMPILER=$ENV{CXX_FOR_BUILD}")
endif()
if(CMAKE_GENERATOR MATCHES "Ninja|Makefiles")
  list(APPEND host_options "-DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}")
endif()
set(target_environment CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS CMAKE_TOOLCHAIN_FILE
    CMAKE_OSX_ARCHITECTURES)
list(TRANSFORM target_environment PREPEND --unset=)
# Under make, a make that shares the jobs of the make above it.
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(host_build "$(MAKE)" -C "${host_dir}" docsift)
else()
  set(host_build "${CMAKE_COMMAND}" --build "${host_dir}" --config Release --target docsift)
endif()

# Configured once, and again when the options above change: a failed configure leaves no
# stamp, and so is tried again.
set(configured "${host_dir}/configured.stamp")
add_custom_command(
  OUTPUT "${configured}"
  COMMAND "${CMAKE_COMMAND}" -E env ${target_environment}
          "${CMAKE_COMMAND}" -G "${CMAKE_GENERATOR}" ${host_options}
          -S "${PROJECT_SOURCE_DIR}" -B "${host_dir}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${configured}"
  DEPENDS "${CMAKE_CURRENT_LIST_FILE}"
  COMMENT "Configuring docsift for the build machine"
  VERBATIM)
# Built again when a file of the program changes, the nested build knowing which objects;
# touched, so that it is newer than what it was built from even when nothing was relinked.
# A new file comes with a new line in CMakeLists.txt, which configures again and so globs
# again: checking the folder on every build would be work for a build with nothing to do.
file(GLOB program_files "${PROJECT_SOURCE_DIR}/src/*")
# Fetched, these files are in the build tree, where Ninja takes a file that a command
# depends on, and that nothing makes, for a by-product someone forgot to declare, and CMake
# warns of it in a host whose policies predate CMP0058. Known to configure, they are not.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${program_files})
add_custom_command(
  OUTPUT "${host_program}"
  COMMAND ${host_build}
  COMMAND "${CMAKE_COMMAND}" -E touch_nocreate "${host_program}"
  DEPENDS "${configured}" ${program_files} "${PROJECT_SOURCE_DIR}/CMakeLists.txt"
  COMMENT "Building docsift for the build machine"
  VERBATIM)
add_custom_target(docsift_build_machine DEPENDS "${host_program}")

set_property(GLOBAL PROPERTY DOCSIFT_BUILD_MACHINE_PROGRAM "${host_program}")
set_property(GLOBAL PROPERTY DOCSIFT_BUILD_MACHINE_TARGET docsift_build_machine)
