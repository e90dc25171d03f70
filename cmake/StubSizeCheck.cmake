# Fails when the finished stub is larger than its limit. Run as a script:
#   cmake -DSTUB=<path> -DLIMIT=<bytes> -P StubSizeCheck.cmake
file(SIZE "${STUB}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${STUB}: ${size} bytes, more than the stub's limit of ${LIMIT} bytes")
endif()
