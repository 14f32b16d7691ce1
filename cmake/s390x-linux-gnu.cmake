# Cross build for IBM Z (s390x, big-endian) with Debian's g++-s390x-linux-gnu;
# programs built here run under qemu-user.
set(MAX3_CROSS_TRIPLE s390x-linux-gnu)
set(MAX3_CROSS_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
