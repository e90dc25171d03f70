# Drives the Windows build (mingw-w64) from the host build, so that one build
# command leaves the stub and the Win32 test programs in build/bin beside the
# host tools. The stub's post-link step needs the host tool `stubfinish`,
# which this build makes first and passes on.
if(NOT VELTRANE_WINDOWS)
  return()
endif()
find_program(VELTRANE_MINGW_CXX i686-w64-mingw32-g++)
if(NOT VELTRANE_MINGW_CXX)
  message(FATAL_ERROR "i686-w64-mingw32-g++ not found: run scripts/setup.sh, or configure with -DVELTRANE_WINDOWS=OFF")
endif()
include(ExternalProject)
ExternalProject_Add(windows
  SOURCE_DIR "${CMAKE_SOURCE_DIR}"
  BINARY_DIR "${CMAKE_BINARY_DIR}/windows"
  CMAKE_GENERATOR "${CMAKE_GENERATOR}"
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
    -DCMAKE_BUILD_TYPE=MinSizeRel
    -DVELTRANE_BIN_DIR=${VELTRANE_BIN_DIR}
    -DVELTRANE_WERROR=${VELTRANE_WERROR}
    -DVELTRANE_TESTS=${VELTRANE_TESTS}
    -DVELTRANE_STUBFINISH=$<TARGET_FILE:stubfinish>
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON
  DEPENDS stubfinish)

# veltrane.exe, the authoring tool for Windows (cmake/WindowsToolBuild.cmake),
# built with mingw-w64's POSIX thread model into build/.../windows-tool,
# with its unit tests for Wine (tests/tool/windows), and the release archive
# for Windows beside the build.
if(VELTRANE_WINDOWS_TOOL)
  find_program(VELTRANE_MINGW_POSIX_CXX i686-w64-mingw32-g++-posix)
  if(NOT VELTRANE_MINGW_POSIX_CXX)
    message(FATAL_ERROR "i686-w64-mingw32-g++-posix not found: run scripts/setup.sh, or configure with -DVELTRANE_WINDOWS_TOOL=OFF")
  endif()
  set(VELTRANE_WINDOWS_TOOL_BIN "${CMAKE_BINARY_DIR}/windows-tool/bin")
  ExternalProject_Add(windows_tool
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${CMAKE_BINARY_DIR}/windows-tool"
    CMAKE_GENERATOR "${CMAKE_GENERATOR}"
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686-tool.cmake
      -DCMAKE_BUILD_TYPE=Release
      -DVELTRANE_BIN_DIR=${VELTRANE_WINDOWS_TOOL_BIN}
      -DVELTRANE_WERROR=${VELTRANE_WERROR}
      -DVELTRANE_TESTS=${VELTRANE_TESTS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON
    BUILD_BYPRODUCTS "${VELTRANE_WINDOWS_TOOL_BIN}/veltrane.exe")
  find_program(VELTRANE_MINGW_STRIP i686-w64-mingw32-strip REQUIRED)
  find_program(VELTRANE_GROFF groff REQUIRED)
  set(VELTRANE_WINDOWS_RELEASE "${CMAKE_BINARY_DIR}/veltrane-${PROJECT_VERSION}-windows-x86.zip")
  add_custom_target(windows_release ALL
    COMMAND "${CMAKE_COMMAND}"
      -DTOOL=${VELTRANE_WINDOWS_TOOL_BIN}/veltrane.exe
      -DSTRIP=${VELTRANE_MINGW_STRIP}
      -DGROFF=${VELTRANE_GROFF}
      -DSTUB=${VELTRANE_BIN_DIR}/veltrane-stub.exe
      -DSAVER=${VELTRANE_BIN_DIR}/veltrane-slideshow.scr
      -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DVERSION=${PROJECT_VERSION}
      -DOUTPUT=${VELTRANE_WINDOWS_RELEASE}
      -P ${CMAKE_SOURCE_DIR}/cmake/WindowsRelease.cmake
    BYPRODUCTS "${VELTRANE_WINDOWS_RELEASE}"
    COMMENT "Release archive for Windows: ${VELTRANE_WINDOWS_RELEASE}"
    VERBATIM)
  add_dependencies(windows_release windows_tool windows)
endif()
