// What the slide-show saver can show: the limits its picture reader keeps,
// shared with the packing side so that a picture the saver would refuse is
// caught (or scaled down) when it is packed, not skipped on the screen.
//
// The saver's memory stays under a bound whatever the pictures: one picture
// is decoded at a time, with at most PictureDecodeBytesMax for its file and
// the decoder's buffers together (an allocation beyond that fails, and the
// picture is passed over), and the rest is a fixed number of screen-sized
// frames. A picture within PicturePixelsMax decodes within that budget in
// every format the saver reads (the worst, a 16-bit RGBA PNG, needs about
// 16 bytes a pixel while it is decoded).
#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrane {

// Longest side, in pixels, of a picture the saver decodes.
inline constexpr int PictureSideMax = 16384;
// Largest picture file, in bytes, the saver reads.
inline constexpr std::uint32_t PictureFileBytesMax = 256u << 20;
// Most pixels (width x height) of a picture the saver decodes: 16 MP, more
// than a 4K screen shows. A larger picture is scaled down when it is packed.
inline constexpr std::uint32_t PicturePixelsMax = 16u << 20;
// Most memory, in bytes, that decoding one picture may take: the file's
// bytes and the decoder's buffers together.
inline constexpr std::uint32_t PictureDecodeBytesMax = 320u << 20;

// Most pictures a settings file lists ("picture N = EXT"); a file that
// lists more, or that is cut off by SlideShowSettingsBytesMax, has no
// trustworthy list: the saver then shows every numbered file of its folder
// rather than hide pictures the list would have named further down.
inline constexpr std::size_t SlideShowPicturesMax = 65536;
// Most bytes of a settings file that are read: enough for
// SlideShowPicturesMax pictures, each with a caption.
inline constexpr std::uint32_t SlideShowSettingsBytesMax = 16u << 20;

}  // namespace veltrane
