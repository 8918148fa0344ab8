# Cross-compiles with Zig for the target `docsift_zig_target` (a Zig target such as
# aarch64-macos), on the system `docsift_zig_system` and processor `docsift_zig_processor`,
# which the toolchain file that includes this names. Zig brings the C library's headers,
# the C++ runtime, an archiver and a linker for each target, so nothing else is needed; it
# is found on PATH, or where the environment variable ZIG says. What it builds does not run
# here.
set(CMAKE_SYSTEM_NAME ${docsift_zig_system})
set(CMAKE_SYSTEM_PROCESSOR ${docsift_zig_processor})
if(DEFINED ENV{ZIG})
  set(docsift_zig "$ENV{ZIG}")
else()
  find_program(docsift_zig zig REQUIRED)
endif()
set(CMAKE_C_COMPILER "${CMAKE_CURRENT_LIST_DIR}/zig-tool.sh" "${docsift_zig}" cc ${docsift_zig_target})
set(CMAKE_CXX_COMPILER "${CMAKE_CURRENT_LIST_DIR}/zig-tool.sh" "${docsift_zig}" c++
    ${docsift_zig_target})
# Zig's own archiver, not whichever one the host has, which may not know the target's
# objects; its rules are set after CMake's own for the platform (zig-archive-rules.cmake).
set(CMAKE_AR "${docsift_zig}" CACHE FILEPATH "Zig, whose ar and ranlib make archives")
set(CMAKE_USER_MAKE_RULES_OVERRIDE "${CMAKE_CURRENT_LIST_DIR}/zig-archive-rules.cmake")
