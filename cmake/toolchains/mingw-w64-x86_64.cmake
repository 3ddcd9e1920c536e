# Cross build for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64-posix). The posix thread model gives std::thread and
# std::mutex; everything is linked statically so the .exe needs no DLL beside it.
#
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#     -DTROVELA_BUILD_TESTS=OFF -DTROVELA_BUILD_BENCH=OFF

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TROVELA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TROVELA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TROVELA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TROVELA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TROVELA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
