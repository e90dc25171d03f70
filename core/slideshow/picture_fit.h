// Where a picture goes on the screen: scaled without distortion to fit in,
// to fill, or at its own size in the middle.
#pragma once

#include "core/slideshow/slideshow_settings.h"

namespace veltrane {

// A rectangle in screen pixels; it may reach beyond the screen (fill, or a
// centred picture larger than the screen), the screen then cuts it.
struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PictureRect&) const = default;
};

// The rectangle of a picture of pictureWidth x pictureHeight on an area of
// areaWidth x areaHeight, centred on the area:
//   Fit     the largest size that lies wholly inside the area
//   Fill    the smallest size that covers the whole area
//   Centre  the picture's own size
// The scaled sides keep the picture's proportions, rounded to the nearest
// pixel and never 0. An empty picture or area gives an empty rectangle.
PictureRect FitPicture(SlideFit fit, int pictureWidth, int pictureHeight, int areaWidth,
                       int areaHeight);

}  // namespace veltrane
