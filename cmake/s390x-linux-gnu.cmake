# IBM Z (s390x) Linux, big-endian, cross-compiled and run under qemu-user.
set(docsift_cross_arch s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
