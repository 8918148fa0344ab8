# macOS on Apple silicon (arm64), cross-compiled with Zig.
set(docsift_zig_system Darwin)
set(docsift_zig_processor arm64)
set(docsift_zig_target aarch64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/zig-cross.cmake)
