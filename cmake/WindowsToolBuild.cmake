# The Windows build of the authoring tool (preset `windows-tool`, or driven
# from the host build, cmake/WindowsToolDriver.cmake): veltrane.exe, one
# static program that needs no DLL beyond Windows' own, the host-side layers
# it is made of (hostos/ with its Win32 sources), and the unit tests that
# run under Wine. GoogleTest is built from Debian's sources
# (/usr/src/googletest), as no mingw build of it is packaged.
add_compile_options(-O2)
# size_t is 32 bits here; the code narrows only values it has limited to
# the format's 32-bit range (as in the web build).
add_compile_options(-Wno-conversion)
add_link_options(-static -static-libgcc -static-libstdc++)
# The tool maps its inputs and then the installer: a 32-bit program gets
# 4 GiB of address space on 64-bit Windows only when it says it can use
# addresses above 2 GiB.
add_link_options(-Wl,--large-address-aware)
veltrane_tool_layers()

if(VELTRANE_TESTS)
  set(VELTRANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  if(NOT EXISTS "${VELTRANE_GOOGLETEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest's sources are not in ${VELTRANE_GOOGLETEST_SOURCE}: run scripts/setup.sh (package googletest)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${VELTRANE_GOOGLETEST_SOURCE}" googletest EXCLUDE_FROM_ALL SYSTEM)
  veltrane_layer(tests/tool/hostos tests/tool/package)
endif()
