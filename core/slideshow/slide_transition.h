// The change from one picture to the next: each transition is a small
// function over the two prepared frames, drawing one step of the change into
// a third. Frames are screen-sized rows of 32-bit pixels 0x00RRGGBB (or any
// order of three 8-bit channels in the low 24 bits), `width` pixels a row,
// rows following each other without gaps.
#pragma once

#include <cstdint>

#include "core/slideshow/slideshow_settings.h"

namespace veltrane {

// How long each transition takes, in milliseconds (0: at once).
int TransitionMillis(SlideTransition transition);

// Draws the step at `progress` (0: all `from`, 1: all `to`; clamped) into
// `out`, which may be neither input:
//   Fade   the two mixed, `to` weighing `progress`
//   Cut    `to`
//   Slide  `from` pushed out to the left by `to` coming in from the right
//   Wipe   `to` uncovered from the left edge
// Slide and wipe move slowly at both ends of the change.
void DrawTransition(SlideTransition transition, const uint32_t* from, const uint32_t* to,
                    uint32_t* out, int width, int height, double progress);

// One pixel of `from` mixed with one of `to`, `to` weighing weight / 256
// (0 ... 256). Red and blue mix in one step, green in another: 8 bits of
// headroom each.
inline uint32_t MixPixel(uint32_t from, uint32_t to, uint32_t weight) {
    const uint32_t keep = 256 - weight;
    return (((from & 0xFF00FFu) * keep + (to & 0xFF00FFu) * weight) >> 8 & 0xFF00FFu) |
           (((from & 0x00FF00u) * keep + (to & 0x00FF00u) * weight) >> 8 & 0x00FF00u);
}

// Which loops the pixel functions run: the fastest the processor has (SSE2,
// chosen as the program runs: the saver runs on processors without it too)
// or the plain ones, which give the same pixels (for the tests).
enum class PixelLoops { Fastest, Plain };

#if defined(__i386__) || defined(__x86_64__)
#define VELTRANE_SSE2_LOOPS 1
#endif

// True when `loops` may use SSE2 on this processor.
bool WideLoops(PixelLoops loops);

// `out` = `from` mixed with `to`, `to` weighing alpha / 256 (0 ... 256).
void MixPixels(const uint32_t* from, const uint32_t* to, uint32_t* out, int count, int alpha,
               PixelLoops loops = PixelLoops::Fastest);

}  // namespace veltrane
