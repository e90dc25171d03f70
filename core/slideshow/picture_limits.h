// What the slide-show saver can show: the limits its picture reader keeps,
// shared with the packing side so that a picture the saver would refuse is
// caught (or scaled down) when it is packed, not skipped on the screen.
#pragma once

#include <cstdint>

namespace veltrane {

// Longest side, in pixels, of a picture the saver decodes.
inline constexpr int PictureSideMax = 16384;
// Largest picture file, in bytes, the saver reads.
inline constexpr std::uint32_t PictureFileBytesMax = 256u << 20;

}  // namespace veltrane
