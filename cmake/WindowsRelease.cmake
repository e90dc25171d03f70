# Makes the release archive for Windows: one folder holding veltrane.exe,
# the stub and the slide-show saver beside it (where pack finds them), the
# README, the licence and the notices of the runtime code linked into the
# programs, zipped. veltrane.exe goes without its symbols (STRIP: mingw-w64's
# strip), which more than halves it; the build keeps them for debugging.
#   cmake -DTOOL=veltrane.exe -DSTRIP=i686-w64-mingw32-strip -DSTUB=veltrane-stub.exe
#         -DSAVER=veltrane-slideshow.scr -DSOURCE_DIR=... -DVERSION=... -DOUTPUT=....zip
#         -P WindowsRelease.cmake
foreach(var TOOL STRIP STUB SAVER SOURCE_DIR VERSION OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "WindowsRelease.cmake: ${var} is not set")
  endif()
endforeach()
set(name "veltrane-${VERSION}-windows-x86")
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
set(stage "${output_dir}/${name}.stage")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/${name}")
file(COPY "${TOOL}" "${STUB}" "${SAVER}" "${SOURCE_DIR}/README.md" "${SOURCE_DIR}/LICENSE"
     DESTINATION "${stage}/${name}")
get_filename_component(tool_name "${TOOL}" NAME)
execute_process(COMMAND "${STRIP}" "${stage}/${name}/${tool_name}" RESULT_VARIABLE stripped)
if(NOT stripped EQUAL 0)
  message(FATAL_ERROR "WindowsRelease.cmake: could not strip ${tool_name}")
endif()
configure_file("${SOURCE_DIR}/docs/windows-notices.txt"
               "${stage}/${name}/THIRD-PARTY-NOTICES.txt" COPYONLY)
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}" --format=zip -- "${name}"
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE zipped)
file(REMOVE_RECURSE "${stage}")
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "WindowsRelease.cmake: could not write ${OUTPUT}")
endif()
