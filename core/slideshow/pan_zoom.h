// The slow pan and zoom of a picture while it shows (motion = pan-zoom):
// the worker prepares the frame enlarged by PanZoomScale once, and each step
// shows a moving part of it scaled to the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "core/slideshow/slide_transition.h"

namespace veltrane {

// How much larger than the screen the moving picture is prepared: the view
// goes from all of it (the picture as still) to 1/PanZoomScale of it.
inline constexpr double PanZoomScale = 1.15;

// The side of the enlarged frame for a screen side of `side` pixels.
inline int PanZoomSide(int side) {
    return static_cast<int>(side * PanZoomScale + 0.5);
}

// How far through its motion a picture is `elapsedMillis` after its change
// in began: it moves until the end of its change out, over `seconds` and
// two changes by `transition`. Unclamped; PanZoomView clamps.
inline double PanZoomProgress(double elapsedMillis, int seconds, SlideTransition transition) {
    return elapsedMillis / (seconds * 1000.0 + 2.0 * TransitionMillis(transition));
}

// The part of the enlarged frame (sourceWidth x sourceHeight) shown at
// `progress` (0 ... 1, clamped) of a picture's time, in its pixels. Even
// `turn`s zoom in, odd ones out, and each pans towards another corner, so
// that consecutive pictures move differently.
struct PanZoomRect {
    double x, y, width, height;
};
PanZoomRect PanZoomView(double progress, uint32_t turn, int sourceWidth, int sourceHeight);

// Draws `view` of `source` (32-bit pixels, sourceWidth a row) into `out`
// (outWidth x outHeight), bilinear. `columns` and `row` are scratch kept by
// the caller so that no step allocates: they grow to outWidth and to
// sourceWidth once. `loops` as for MixPixels (slide_transition.h).
struct ViewColumn {
    int32_t offset;   // the left source pixel
    uint32_t weight;  // of the right one, 0 ... 256
};
void DrawView(const uint32_t* source, int sourceWidth, int sourceHeight, const PanZoomRect& view,
              uint32_t* out, int outWidth, int outHeight, std::vector<ViewColumn>* columns,
              std::vector<uint32_t>* row, PixelLoops loops = PixelLoops::Fastest);

}  // namespace veltrane
