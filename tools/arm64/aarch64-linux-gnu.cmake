# Cross-builds for 64-bit ARM on a Debian x86-64 machine: Debian's aarch64 cross compiler and the arm64
# -dev packages installed beside the native ones (multiarch). Programs the build itself runs (JUCE's LV2
# manifest helper, the test discovery) run under qemu-user; juceaide is the build machine's own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

# The arm64 .pc files only, never the build machine's.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")

# JUCE's CMake package is the build machine's (its modules are sources, its juceaide runs here).
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")
