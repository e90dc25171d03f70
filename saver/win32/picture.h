// A picture file decoded (BMP, JPEG, PNG or GIF, its first frame, by
// stb_image) and drawn into a frame, resampled once to the size it shows at
// by stb_image_resize.
//
// Decoding keeps the saver's memory bounded: the file's bytes and every
// buffer of the decoder and the resampler come from one budget of
// PictureDecodeBytesMax (core/slideshow/picture_limits.h); a picture that
// needs more, or has more than PicturePixelsMax pixels, is refused. One
// picture is decoded at a time, on one thread.
#pragma once

#include <cstdint>
#include <functional>

#include "core/slideshow/picture_fit.h"

namespace veltrane {

struct DecodedPicture {
    unsigned char* pixels = nullptr;  // `channels` bytes a pixel (RGB or RGBA), rows top
                                      // to bottom, as stored in the file
    int width = 0;                    // as stored
    int height = 0;
    int channels = 0;                 // 3, or 4 with transparency
    int orientation = 1;              // how to turn it upright (picture_orientation.h)
    int fileWidth = 0;                // the picture's own size, as stored: larger than
    int fileHeight = 0;               // width x height where a thumbnail was decoded

    // The sides of the picture upright, at its own size: where it goes on
    // the screen does not depend on which version of it was decoded.
    int ShownWidth() const { return orientation >= 5 ? fileHeight : fileWidth; }
    int ShownHeight() const { return orientation >= 5 ? fileWidth : fileHeight; }
};

// The upright size (width, height) in pixels that a picture whose upright
// size is shownWidth x shownHeight is drawn at.
struct DrawnSize {
    int width;
    int height;
};
using DrawnSizeOf = std::function<DrawnSize(int shownWidth, int shownHeight)>;

// Decodes the picture file at `path`; false, with nothing to free, when the
// file cannot be read, is no picture the saver shows, or does not decode
// within the limits. Given `drawnSizeOf`, a JPEG whose EXIF thumbnail has
// the picture's shape and is at least as large as the picture is drawn
// decodes only that thumbnail (a fraction of the time and memory); any
// other picture, or a thumbnail that does not decode, decodes whole.
bool DecodePicture(const char* path, DecodedPicture* picture,
                   const DrawnSizeOf& drawnSizeOf = {});

// Frees the pixels and empties the picture.
void FreeDecoded(DecodedPicture* picture);

// A frame of 32-bit pixels 0x00RRGGBB (a top-down 32-bit DIB), `width`
// pixels a row.
struct FrameBits {
    uint32_t* bits;
    int width;
    int height;
};

// Draws the `part` of the picture upright into the frame, at part.shown
// moved by (originX, originY), resampled with a windowed filter in sRGB
// (averaging every source pixel a frame pixel covers: no moire; a picture
// without transparency shown at less than half its size is first averaged
// down by a whole factor in linear light, core/slideshow/box_reduce.h); transparent
// parts show `background` (0xRRGGBB). False when the resampler lacks memory
// (the frame is then left as it was there).
bool DrawPicture(const DecodedPicture& picture, const VisiblePart& part, int originX, int originY,
                 unsigned background, const FrameBits& frame);

}  // namespace veltrane
