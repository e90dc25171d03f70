// The kinds of picture a slide show shows, told by the first bytes of a file.
#pragma once

#include <string_view>

namespace veltrane {

enum class PictureKind { Unknown, Bmp, Jpeg, Png, Gif };

// The kind from the file's first bytes (at least 8 of them for a sure
// answer): "BM", FF D8 FF, the PNG signature, "GIF87a" or "GIF89a".
PictureKind SniffPicture(std::string_view firstBytes);

// The extension a numbered file of that kind gets: ".BMP", ".JPG", ".PNG",
// ".GIF"; "" for Unknown.
const char* PictureExtension(PictureKind kind);

}  // namespace veltrane
