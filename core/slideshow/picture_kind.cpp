// Telling picture files apart.
#include "core/slideshow/picture_kind.h"

namespace veltrane {

PictureKind SniffPicture(std::string_view b) {
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8))
        return PictureKind::Png;
    if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
        return PictureKind::Gif;
    if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF")
        return PictureKind::Jpeg;
    // "BM" and a header long enough for the smallest info header.
    if (b.size() >= 18 && b.substr(0, 2) == "BM")
        return PictureKind::Bmp;
    return PictureKind::Unknown;
}

const char* PictureExtension(PictureKind kind) {
    switch (kind) {
        case PictureKind::Bmp:
            return ".BMP";
        case PictureKind::Jpeg:
            return ".JPG";
        case PictureKind::Png:
            return ".PNG";
        case PictureKind::Gif:
            return ".GIF";
        case PictureKind::Unknown:
            break;
    }
    return "";
}

}  // namespace veltrane
