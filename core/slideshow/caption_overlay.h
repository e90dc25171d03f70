// How a caption lies over its picture so that it reads on any picture:
// white text on a band that darkens the picture behind it, both faded by the
// caption's opacity as its picture comes and goes.
#pragma once

#include <cstdint>

namespace veltrane {

// What the band keeps of the picture behind it, in 256ths: 40%, so that
// white text on the band over a white picture has a contrast of 5.8:1
// (WCAG's measure; 4.5:1 makes text readable), and over black 21:1.
inline constexpr int CaptionBandKeep = 102;

// Lays the caption over `count` pixels (0x00RRGGBB) of a frame: `coverage`
// holds, in its low byte, how much of each pixel the text covers (0 ... 255,
// as white text drawn on black gives it); `opacity` (0 ... 256) fades band
// and text together.
void OverlayCaption(uint32_t* pixels, const uint32_t* coverage, int count, int opacity);

// The contrast ratio of two sRGB colours 0x00RRGGBB (1 ... 21), as WCAG 2
// defines it.
double ContrastRatio(uint32_t first, uint32_t second);

}  // namespace veltrane
