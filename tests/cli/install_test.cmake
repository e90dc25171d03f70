# The installed layout: `cmake --install` into a scratch prefix, then the
# installed veltrane packs with the installed stub (no --stub) and tests
# the result. Run by ctest with -DBUILD_DIR, -DPREFIX, -DSAVER and -DDATA.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/veltrane share/veltrane/veltrane-stub.exe share/veltrane/veltrane-slideshow.scr
             share/man/man1/veltrane.1
             share/bash-completion/completions/veltrane
             share/doc/veltrane/json-schema.md)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/veltrane" pack -q -o "${PREFIX}/Sea.World.exe"
                        --name "Meereswelt" "${SAVER}" "${DATA}"
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed veltrane could not pack with its stub: ${error}")
endif()
execute_process(COMMAND "${PREFIX}/bin/veltrane" test -q "${PREFIX}/Sea.World.exe"
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed veltrane's installer does not test: ${error}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
