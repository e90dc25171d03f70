// Decoding a picture as the slide-show saver decodes it (the same stb_image,
// the same four formats), to know before it is packed whether the saver
// will show it, and to have its pixels for scaling it down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/slideshow/picture_kind.h"

namespace veltrane {

// Decoded bytes packing allows a picture it checks and scales down, at the
// picture's own channel count: 640 MiB holds a 200-megapixel photo
// (16320 x 12240 RGB) and keeps the decoder's peak within what the page's
// WebAssembly memory can give.
inline constexpr uint64_t PictureScaleBytesMax = uint64_t{640} << 20;

// Why a picture cannot be packed as a picture the saver shows.
enum class PictureFault {
    None,
    NotAPicture,  // no BMP, JPEG, PNG or GIF signature
    Undecodable,  // the decoder refuses it; DecodedPicture::reason says why
    Truncated,    // the file ends before the picture does
    TooLarge,     // more than PictureScaleBytesMax decoded
};

struct DecodedPicture {
    PictureKind kind = PictureKind::Unknown;
    PictureFault fault = PictureFault::None;
    std::string reason;  // the decoder's word for an Undecodable picture
    // As stored, before the orientation; known from the header even where
    // the picture is refused (0 when the header is unreadable).
    int width = 0;
    int height = 0;
    int channels = 0;          // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
    int orientation = 1;       // JpegOrientation's answer; 1 for the other kinds
    bool transparent = false;  // an alpha channel with a value below 255
    // width x height pixels of `channels` bytes, rows top to bottom; null
    // when the picture is refused.
    std::unique_ptr<uint8_t, void (*)(void*)> pixels{nullptr, nullptr};

    // The picture's sides as shown: swapped for orientations 5 to 8.
    int ShownWidth() const { return orientation >= 5 && orientation <= 8 ? height : width; }
    int ShownHeight() const { return orientation >= 5 && orientation <= 8 ? width : height; }
};

// Decodes the picture file `bytes`. The picture is refused (fault set, no
// pixels) when it has no picture signature, its header claims more than
// PictureScaleBytesMax, the decoder fails on it, or the decoder wanted
// bytes past the end of the file (a file cut short: refused even where the
// decoder would make do, as stb does with a BMP, filling in black).
DecodedPicture DecodePicture(std::span<const uint8_t> bytes);

}  // namespace veltrane
