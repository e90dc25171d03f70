// The orientation a JPEG picture asks to be shown in, and the walk over its
// decoded pixels that shows it so.
//
// Cameras store a picture as the sensor saw it and put how to turn it into
// the EXIF orientation tag. Where it sits:
//
//   FF D8                        start of the JPEG
//   FF xx <length: 2, BE> ...    segments; the length counts itself, not the
//                                marker. Fill bytes FF may precede a marker;
//                                D0-D7 and 01 stand alone. The search ends at
//                                start of scan (DA) or end of image (D9).
//   FF E1 <length> "Exif" 00 00  APP1 with the EXIF data: a TIFF file
//     TIFF header (offsets count from here):
//       "II" 2A 00 | "MM" 00 2A  byte order (little | big endian) and 42
//       <IFD0 offset: 4>
//     IFD0: <count: 2> then count entries of 12 bytes:
//       <tag: 2> <type: 2> <values: 4> <value or offset: 4>
//     tag 0112 (orientation), type 3 (SHORT), 1 value: the value in the
//     first two bytes of the value field, 1 ... 8.
//     After the entries: <offset of the next IFD: 4>, 0 for none.
//   IFD1, the next IFD, describes the thumbnail (cameras write one of about
//   160 x 120 pixels, a JPEG of its own, stored turned as the main picture
//   is: the orientation of IFD0 applies to it too):
//     tag 0201 (JPEGInterchangeFormat), SHORT or LONG, 1 value: its offset
//     tag 0202 (JPEGInterchangeFormatLength), SHORT or LONG, 1 value: its
//     length in bytes
//
//   orientation  row 0 of the stored picture is   to show it
//   1            the top                          as it is
//   2            the top, mirrored                mirror left to right
//   3            the bottom                       turn by 180 degrees
//   4            the bottom, mirrored             mirror top to bottom
//   5            the left side, mirrored          mirror along the diagonal
//   6            the right side                   turn 90 degrees clockwise
//   7            the right side, mirrored         mirror along the other diagonal
//   8            the left side                    turn 90 degrees anticlockwise
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace veltrane {

// The orientation (1 ... 8) of the JPEG in `bytes`: 1, as stored, when the
// bytes are no JPEG, carry no orientation tag or are malformed anywhere on
// the way to it. Reads only within `bytes`.
int JpegOrientation(std::string_view bytes);

// Where the EXIF data JpegOrientation reads lies in `bytes`: the offset of
// the "Exif" that names its APP1 segment; nullopt when there is none. A
// decoder that turns pictures by their EXIF data on its own is kept from it
// by a copy of the bytes whose segment is named otherwise.
std::optional<size_t> JpegExifOffset(std::string_view bytes);

// The JPEG thumbnail that the EXIF data of the JPEG in `bytes` carries, as
// a part of `bytes` that starts with FF D8; empty when there is none, or it
// reaches outside the EXIF segment, or anything on the way to it is
// malformed. Reads only within `bytes`.
std::string_view JpegThumbnail(std::string_view bytes);

// How to read a decoded picture of width x height pixels (rows top to
// bottom, `width` pixels each) so that it shows in `orientation`: the shown
// picture has `width` x `height` pixels (sides swapped for 5 ... 8), and its
// pixel (x, y) is the stored pixel at index start + x * across + y * down.
// An orientation outside 1 ... 8 shows the picture as stored.
struct PixelWalk {
    int width;
    int height;
    std::ptrdiff_t start;
    std::ptrdiff_t across;
    std::ptrdiff_t down;
};
PixelWalk OrientedWalk(int orientation, int width, int height);

}  // namespace veltrane
