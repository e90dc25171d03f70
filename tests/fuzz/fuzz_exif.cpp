// Fuzz target: the EXIF orientation reader on any bytes. It reads only
// within them (the sanitizers watch) and answers an orientation 1 ... 8.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string_view>

#include "core/slideshow/picture_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int orientation =
        veltrane::JpegOrientation(std::string_view(reinterpret_cast<const char*>(data), size));
    if (orientation < 1 || orientation > 8)
        std::abort();
    return 0;
}
