# Cross toolchain for the Windows build of the authoring tool: 32-bit PE
# programs with mingw-w64's POSIX thread model, whose C++ library has
# std::thread (pack compresses entries on several threads). The stub keeps
# the default (win32) compilers of cmake/mingw-i686.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Builds the tool rather than the stub (see CMakeLists.txt).
set(VELTRANE_WINDOWS_TOOL ON CACHE BOOL "Build veltrane.exe, the authoring tool for Windows")
