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

// A caption's place on a screen of screenWidth x screenHeight: its font is
// lineHeight pixels high (a thirtieth of the screen, at least 8), its text
// wraps at wrapWidth and sits `pad` in from the edges of its band.
struct CaptionMetrics {
    int lineHeight = 0;
    int pad = 0;
    int wrapWidth = 0;
};
CaptionMetrics CaptionMetricsFor(int screenWidth, int screenHeight);

// The top left of a band of boxWidth x boxHeight on that screen, centred
// across it: one line above the bottom for a picture's caption, in the
// middle for a message.
struct CaptionSpot {
    int left = 0;
    int top = 0;
};
CaptionSpot CaptionSpotFor(int screenWidth, int screenHeight, int boxWidth, int boxHeight,
                           bool atBottom);

// How strong the captions are at `progress` (0 ... 1) of a change from one
// picture to the next, as OverlayCaption's opacity: the leaving picture's
// caption fades out in the first half and the coming one's in during the
// second, so that the two never show together.
int LeavingCaptionOpacity(double progress);
int ComingCaptionOpacity(double progress);

// Lays the caption over `count` pixels (0x00RRGGBB) of a frame: `coverage`
// holds, in its low byte, how much of each pixel the text covers (0 ... 255,
// as white text drawn on black gives it); `opacity` (0 ... 256) fades band
// and text together.
void OverlayCaption(uint32_t* pixels, const uint32_t* coverage, int count, int opacity);

// The contrast ratio of two sRGB colours 0x00RRGGBB (1 ... 21), as WCAG 2
// defines it.
double ContrastRatio(uint32_t first, uint32_t second);

}  // namespace veltrane
