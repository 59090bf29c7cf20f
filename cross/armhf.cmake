# 32-bit ARM, hard float (the cheap tablets): cmake --preset armhf
set(FLORIMBO_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(FLORIMBO_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
