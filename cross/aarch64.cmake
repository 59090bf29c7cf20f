# 64-bit ARM (current phones and tablets): cmake --preset arm64
set(FLORIMBO_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(FLORIMBO_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
