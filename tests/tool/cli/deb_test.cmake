# The Debian package: cpack makes it from the build, lintian finds neither
# error nor warning in it, its Depends carry the versions the program needs,
# dpkg installs it into a
# scratch root (a dpkg database of its own, where libc6 and libstdc++6 are
# not recorded, hence --force-depends), the veltrane there packs with the
# packaged stub and tests the result, and dpkg removes it without a trace.
# Run by ctest with -DBUILD_DIR, -DROOT, -DSAVER.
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
execute_process(COMMAND dpkg-deb -f ${debs} Package Depends OUTPUT_VARIABLE fields)
if(NOT fields MATCHES "Package: veltrane")
  message(FATAL_ERROR "the package's control fields are not veltrane's: ${fields}")
endif()
if(NOT fields MATCHES "libc6 \\(>= [0-9.]+\\)")
  message(FATAL_ERROR "Depends does not say which libc6 the program needs: ${fields}")
endif()
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is missing: run scripts/setup.sh")
endif()
execute_process(COMMAND "${LINTIAN}" --fail-on error,warning --tag-display-limit 0 ${debs}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lintian finds fault with the package (${result}):\n${output}${errors}")
endif()
set(dpkg_db "${ROOT}/root/var/lib/dpkg")
file(MAKE_DIRECTORY "${dpkg_db}/info" "${dpkg_db}/updates")
file(WRITE "${dpkg_db}/status" "")
set(dpkg dpkg "--root=${ROOT}/root" --force-not-root --log=/dev/null)
execute_process(COMMAND ${dpkg} --force-depends -i ${debs}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg could not install the package: ${output}")
endif()
check_installed_layout("${ROOT}/root/usr" packaged "not in the package" "${ROOT}/Sea.World.exe"
                       "${SAVER}")
execute_process(COMMAND ${dpkg} -r veltrane
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB_RECURSE left "${ROOT}/root/usr/*")
if(NOT result EQUAL 0 OR left)
  message(FATAL_ERROR "dpkg did not remove the package cleanly: ${output} ${left}")
endif()
file(REMOVE_RECURSE "${ROOT}")
