# A cross build for Linux on another processor with Debian's cross g++ for
# MAX3_CROSS_TRIPLE (its compiler and its root in /usr/TRIPLE); programs
# built here run under qemu-user for MAX3_CROSS_PROCESSOR. Included by each
# processor's toolchain file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${MAX3_CROSS_PROCESSOR})
set(CMAKE_CXX_COMPILER ${MAX3_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${MAX3_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${MAX3_CROSS_PROCESSOR} -L /usr/${MAX3_CROSS_TRIPLE})
