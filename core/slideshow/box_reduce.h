// A fast first step when a large picture is shown much smaller: each block
// of factorX x factorY pixels becomes one, the average of its light (in
// linear light, not of the sRGB codes, so that a fine black-and-white
// pattern comes out as the grey it looks like). What is left to scale
// afterwards is less than twice, which the windowed filter then does on a
// picture a fraction of the size.
#pragma once

#include <cstdint>

namespace veltrane {

// The whole factor by which `from` pixels can be averaged down before they
// are scaled to `to` pixels: from / to rounded down, at least 1.
int BoxFactor(double from, int to);

// `out` ((width / factorX) x (height / factorY) pixels, `channels` bytes
// each, rows without gaps) = `in` (width x height) averaged in blocks; the
// columns and rows left over at the right and the bottom are dropped.
// Every channel is taken as an sRGB code: for pictures without
// transparency.
void BoxReduce(const uint8_t* in, int width, int height, int channels, int factorX, int factorY,
               uint8_t* out);

}  // namespace veltrane
