# Cross-builds the 32-bit Windows control (Trelvo.ocx for 32-bit hosts) and
# its test programs with Debian's mingw-w64 (the posix thread model):
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TRELVO_MINGW_TRIPLE i686-w64-mingw32)
# Doubles computed in SSE2 registers round as on x86_64, not to the x87's
# 80 bits: the 32-bit control draws the same pixels and writes the same
# numbers as the 64-bit one and the Linux build.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
