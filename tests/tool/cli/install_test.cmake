# The installed layout: `cmake --install` into a scratch prefix, then the
# installed veltrane packs with the installed stub (no --stub) and tests
# the result. Run by ctest with -DBUILD_DIR, -DPREFIX, -DSAVER and -DDATA.
include("${CMAKE_CURRENT_LIST_DIR}/installed_layout.cmake")
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
check_installed_layout("${PREFIX}" installed "not installed" "${PREFIX}/Sea.World.exe" "${SAVER}"
                       "${DATA}")
file(REMOVE_RECURSE "${PREFIX}")
