# The Debian package: cpack makes it from the build, it is unpacked into a
# scratch root, and the veltrane there packs with the packaged stub and tests
# the result. Run by ctest with -DBUILD_DIR, -DROOT, -DSAVER.
include("${CMAKE_CURRENT_LIST_DIR}/installed_layout.cmake")
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")
execute_process(COMMAND cpack -G DEB -B "${ROOT}/package" WORKING_DIRECTORY "${BUILD_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${output}")
endif()
file(GLOB debs "${ROOT}/package/veltrane_*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one veltrane_*.deb, found: ${debs}")
endif()
execute_process(COMMAND dpkg-deb -x ${debs} "${ROOT}/root" RESULT_VARIABLE result)
execute_process(COMMAND dpkg-deb -f ${debs} Package Architecture OUTPUT_VARIABLE fields)
if(NOT result EQUAL 0 OR NOT fields MATCHES "Package: veltrane")
  message(FATAL_ERROR "the package does not unpack: ${fields}")
endif()
check_installed_layout("${ROOT}/root/usr" packaged "not in the package" "${ROOT}/Sea.World.exe"
                       "${SAVER}")
file(REMOVE_RECURSE "${ROOT}")
