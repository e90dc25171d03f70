# The Debian package: cpack makes it from the build, it is unpacked into a
# scratch root, and the veltrane there packs with the packaged stub and tests
# the result. Run by ctest with -DBUILD_DIR, -DROOT, -DSAVER.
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
foreach(file usr/bin/veltrane usr/share/veltrane/veltrane-stub.exe usr/share/veltrane/veltrane-slideshow.scr
             usr/share/man/man1/veltrane.1
             usr/share/bash-completion/completions/veltrane
             usr/share/doc/veltrane/json-schema.md)
  if(NOT EXISTS "${ROOT}/root/${file}")
    message(FATAL_ERROR "not in the package: ${file}")
  endif()
endforeach()
execute_process(COMMAND "${ROOT}/root/usr/bin/veltrane" pack -q -o "${ROOT}/Sea.World.exe"
                        --name "Meereswelt" "${SAVER}"
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the packaged veltrane could not pack with its stub: ${error}")
endif()
execute_process(COMMAND "${ROOT}/root/usr/bin/veltrane" test -q "${ROOT}/Sea.World.exe"
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the packaged veltrane's installer does not test: ${error}")
endif()
file(REMOVE_RECURSE "${ROOT}")
