# 64-bit ARM (aarch64) Linux, cross-compiled and run under qemu-user.
set(docsift_cross_arch aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
