# What both ARM toolchain files share; they set FLORIMBO_TRIPLET and CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${FLORIMBO_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${FLORIMBO_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${FLORIMBO_TRIPLET})

# The target's libraries are Debian's multiarch packages (/usr/lib/<triplet>, headers in /usr/include
# shared with the build machine); the programs run during the build are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${FLORIMBO_TRIPLET} /usr/lib/${FLORIMBO_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${FLORIMBO_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# jni.h and the Linux jni_md.h are the same for every CPU, so the build machine's JDK gives them.
set(FLORIMBO_HOST_JDK /usr/lib/jvm/java-17-openjdk-amd64)
set(JAVA_INCLUDE_PATH ${FLORIMBO_HOST_JDK}/include CACHE PATH "jni.h")
set(JAVA_INCLUDE_PATH2 ${FLORIMBO_HOST_JDK}/include/linux CACHE PATH "jni_md.h")
set(JAVA_AWT_INCLUDE_PATH ${FLORIMBO_HOST_JDK}/include CACHE PATH "jawt.h")

# Test programs run under qemu-user (there is no binfmt_misc to do it behind our back). "-L /"
# takes the target's loader from the multiarch libc6:<arch> in /lib/<triplet>, the same build as
# the libc.so.6 beside it; the default prefix would pair libc6-<arch>-cross's older loader with
# that libc, and their private layouts differ (the first thread a program starts never returns).
set(CMAKE_CROSSCOMPILING_EMULATOR ${FLORIMBO_QEMU};-L;/)
