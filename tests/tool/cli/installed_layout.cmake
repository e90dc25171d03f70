# The check of an installed tree that install_test.cmake and deb_test.cmake
# share: every file of the layout lies under `prefix` (messages say
# "<missing>: FILE" for one that does not), and the veltrane there packs the
# files after `output` with its own stub (no --stub) into `output` and tests
# the result (messages call it "the <what> veltrane").
function(check_installed_layout prefix what missing output)
  foreach(file bin/veltrane share/veltrane/veltrane-stub.exe share/veltrane/veltrane-slideshow.scr
               share/man/man1/veltrane.1.gz share/doc/veltrane/changelog.Debian.gz
               share/bash-completion/completions/veltrane
               share/doc/veltrane/json-schema.md share/doc/veltrane/copyright
               share/doc/veltrane/THIRD-PARTY-NOTICES.txt)
    if(NOT EXISTS "${prefix}/${file}")
      message(FATAL_ERROR "${missing}: ${file}")
    endif()
  endforeach()
  execute_process(COMMAND "${prefix}/bin/veltrane" pack -q -o "${output}" --name "Meereswelt" ${ARGN}
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ${what} veltrane could not pack with its stub: ${error}")
  endif()
  execute_process(COMMAND "${prefix}/bin/veltrane" test -q "${output}"
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ${what} veltrane's installer does not test: ${error}")
  endif()
endfunction()
