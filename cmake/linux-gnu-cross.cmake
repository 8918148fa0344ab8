# Cross-compiles for Linux on the processor `docsift_cross_arch`, which the toolchain file
# that includes this names, with Debian's g++-<arch>-linux-gnu. Programs built here run
# under qemu-user (Debian's qemu-user-static), which finds the target's C library under
# /usr/<arch>-linux-gnu: CTest runs the tests so, and the tests that start docsift want
# DOCSIFT_TEST_WRAPPER set to the same command.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${docsift_cross_arch})
set(CMAKE_C_COMPILER ${docsift_cross_arch}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${docsift_cross_arch}-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${docsift_cross_arch}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR
    qemu-${docsift_cross_arch}-static -L /usr/${docsift_cross_arch}-linux-gnu)
