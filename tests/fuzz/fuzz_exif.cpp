// Fuzz target: the EXIF reader on any bytes. It reads only within them (the
// sanitizers watch), answers an orientation 1 ... 8, and a thumbnail, where
// it finds one, that lies within the bytes and starts a JPEG.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string_view>

#include "core/slideshow/picture_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int orientation = veltrane::JpegOrientation(bytes);
    if (orientation < 1 || orientation > 8)
        std::abort();
    const std::string_view thumbnail = veltrane::JpegThumbnail(bytes);
    if (!thumbnail.empty() &&
        (thumbnail.data() < bytes.data() ||
         thumbnail.data() + thumbnail.size() > bytes.data() + bytes.size() ||
         static_cast<unsigned char>(thumbnail[0]) != 0xFF ||
         static_cast<unsigned char>(thumbnail[1]) != 0xD8))
        std::abort();
    return 0;
}
