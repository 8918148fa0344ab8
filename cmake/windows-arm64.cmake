# Windows on ARM (aarch64), cross-compiled with Zig against MinGW-w64's C runtime.
set(docsift_zig_system Windows)
set(docsift_zig_processor ARM64)
set(docsift_zig_target aarch64-windows-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/zig-cross.cmake)
