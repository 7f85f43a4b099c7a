# mingw-w64.cmake: toolchain file for the Windows build, cross-compiled on
# Debian with mingw-w64 (g++-mingw-w64-x86-64-posix: the posix thread model,
# which std::thread needs). The CMake preset "windows" uses it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORVANELLE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVANELLE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANELLE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANELLE_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ORVANELLE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One orvanelle.exe that needs no DLL beside it: the C++ runtime and
# winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
