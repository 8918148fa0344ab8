# macOS on Intel processors (x86_64), cross-compiled with Zig.
set(docsift_zig_system Darwin)
set(docsift_zig_processor x86_64)
set(docsift_zig_target x86_64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/zig-cross.cmake)
