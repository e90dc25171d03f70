// A decoded picture as a Windows bitmap: BMP, JPEG, PNG or GIF (its first
// frame), read by stb_image.
#pragma once

#include <windows.h>

namespace veltrane {

struct Picture {
    HBITMAP bitmap = nullptr;  // 32-bit top-down DIB section, owned
    int width = 0;
    int height = 0;
};

// Decodes the picture file at `path`; transparent parts show `background`
// (0xRRGGBB). False, with nothing to free, when the file cannot be read or
// decoded (a damaged or unknown picture).
bool LoadPicture(const char* path, unsigned background, Picture* picture);

// Frees the bitmap and empties the picture.
void FreePicture(Picture* picture);

}  // namespace veltrane
