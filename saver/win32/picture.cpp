// Decoding pictures with stb_image.
#include "saver/win32/picture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/slideshow/picture_limits.h"
#include "core/slideshow/picture_orientation.h"

// The one place that compiles the decoder; only the formats the saver shows.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wtype-limits"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace veltrane {
namespace {

// Pictures larger than PictureSideMax on either side are refused: their
// pixels alone would need gigabytes; files over PictureFileBytesMax are no
// pictures the saver shows.
const int kMaxSide = PictureSideMax;
const DWORD kMaxFileBytes = PictureFileBytesMax;

bool ReadWholeFile(const char* path, unsigned char** bytes, DWORD* size) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    bool good = low != INVALID_FILE_SIZE && high == 0 && low > 0 && low <= kMaxFileBytes;
    unsigned char* buffer = good ? static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, low))
                                 : nullptr;
    DWORD read = 0;
    good = buffer && ReadFile(file, buffer, low, &read, nullptr) && read == low;
    CloseHandle(file);
    if (!good) {
        if (buffer)
            HeapFree(GetProcessHeap(), 0, buffer);
        return false;
    }
    *bytes = buffer;
    *size = low;
    return true;
}

}  // namespace

bool LoadPicture(const char* path, unsigned background, Picture* picture) {
    *picture = Picture{};
    unsigned char* bytes = nullptr;
    DWORD size = 0;
    if (!ReadWholeFile(path, &bytes, &size))
        return false;
    int width = 0, height = 0, channels = 0;
    bool sane = stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels) &&
                width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
    // Four channels, so that every pixel is one 32-bit value as a DIB holds it.
    stbi_uc* pixels =
        sane ? stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4)
             : nullptr;
    // A camera's JPEG says how it must be turned to stand upright.
    PixelWalk walk = OrientedWalk(
        JpegOrientation(std::string_view(reinterpret_cast<const char*>(bytes), size)), width,
        height);
    HeapFree(GetProcessHeap(), 0, bytes);
    if (!pixels)
        return false;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = walk.width;
    info.bmiHeader.biHeight = -walk.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        stbi_image_free(pixels);
        return false;
    }
    // RGBA from the decoder to BGRX for GDI, turned upright and blended over
    // the background.
    const unsigned back[3] = {background >> 16 & 0xFF, background >> 8 & 0xFF, background & 0xFF};
    uint8_t* to = static_cast<uint8_t*>(bits);
    for (int y = 0; y < walk.height; ++y) {
        std::ptrdiff_t row = walk.start + y * walk.down;
        for (int x = 0; x < walk.width; ++x, to += 4) {
            const stbi_uc* from = pixels + (row + x * walk.across) * 4;
            unsigned alpha = from[3];
            to[0] = static_cast<uint8_t>((from[2] * alpha + back[2] * (255 - alpha)) / 255);
            to[1] = static_cast<uint8_t>((from[1] * alpha + back[1] * (255 - alpha)) / 255);
            to[2] = static_cast<uint8_t>((from[0] * alpha + back[0] * (255 - alpha)) / 255);
            to[3] = 0;
        }
    }
    stbi_image_free(pixels);
    GdiFlush();
    picture->bitmap = bitmap;
    picture->width = walk.width;
    picture->height = walk.height;
    return true;
}

void FreePicture(Picture* picture) {
    if (picture->bitmap)
        DeleteObject(picture->bitmap);
    *picture = Picture{};
}

}  // namespace veltrane
