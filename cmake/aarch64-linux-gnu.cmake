# Cross build for 64-bit ARM with Debian's g++-aarch64-linux-gnu; programs
# built here run under qemu-user.
set(MAX3_CROSS_TRIPLE aarch64-linux-gnu)
set(MAX3_CROSS_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
