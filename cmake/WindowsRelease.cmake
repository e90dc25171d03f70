# Makes the release archive for Windows: one folder holding veltrane.exe,
# the stub and the slide-show saver beside it (where pack finds them), the
# README, the licence and the notices of the runtime code linked into the
# programs, and in docs/ the manual as text (groff's rendering of the manual
# page, CR LF line ends for Notepad) and the JSON schema that --help names
# (docs/json-schema.md), zipped. veltrane.exe goes without its symbols (STRIP: mingw-w64's
# strip), which more than halves it; the build keeps them for debugging.
#   cmake -DTOOL=veltrane.exe -DSTRIP=i686-w64-mingw32-strip -DGROFF=groff
#         -DSTUB=veltrane-stub.exe -DSAVER=veltrane-slideshow.scr -DSOURCE_DIR=...
#         -DVERSION=... -DOUTPUT=....zip -P WindowsRelease.cmake
foreach(var TOOL STRIP GROFF STUB SAVER SOURCE_DIR VERSION OUTPUT)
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
file(COPY "${SOURCE_DIR}/docs/json-schema.md" DESTINATION "${stage}/${name}/docs")
# Plain ASCII text (the manual page is ASCII): no escape sequences, no
# overstriking.
execute_process(COMMAND "${GROFF}" -man -Tascii -P-c -P-b -P-u -P-o "${SOURCE_DIR}/docs/veltrane.1"
                OUTPUT_VARIABLE manual RESULT_VARIABLE rendered ERROR_VARIABLE groff_error)
if(NOT rendered EQUAL 0 OR manual STREQUAL "")
  message(FATAL_ERROR "WindowsRelease.cmake: groff could not render the manual: ${groff_error}")
endif()
string(REPLACE "\n" "\r\n" manual "${manual}")
file(WRITE "${stage}/${name}/docs/veltrane.txt" "${manual}")
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}" --format=zip -- "${name}"
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE zipped)
file(REMOVE_RECURSE "${stage}")
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "WindowsRelease.cmake: could not write ${OUTPUT}")
endif()
