// Where a picture goes on the screen: scaled without distortion to fit in,
// to fill, or at its own size in the middle; and which part of it shows.
#pragma once

#include "core/slideshow/slideshow_settings.h"

namespace veltrane {

// A picture is enlarged at most this many times: a small picture blown up
// to the screen shows little more than its pixels.
inline constexpr int FitEnlargeMax = 2;
// Fill cuts a picture only where its shape is close to the area's: the
// longer of the two width-to-height ratios at most 6/5 of the shorter (a
// 3:2 photo on a 16:9 screen, not a portrait or a panorama). Otherwise it
// fits.
inline constexpr int FillShapeNumerator = 6;
inline constexpr int FillShapeDenominator = 5;

// A rectangle in screen pixels; it may reach beyond the screen (fill), the
// screen then cuts it.
struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PictureRect&) const = default;
};

// The rectangle of a picture of pictureWidth x pictureHeight on an area of
// areaWidth x areaHeight, centred on the area:
//   Fit     the largest size that lies wholly inside the area, enlarged at
//           most FitEnlargeMax times
//   Fill    the smallest size that covers the whole area, enlarged at most
//           FitEnlargeMax times, where the shapes are close (see above);
//           as Fit otherwise
//   Centre  the picture's own size; as Fit when it is larger than the area
// The scaled sides keep the picture's proportions, rounded to the nearest
// pixel and never 0. An empty picture or area gives an empty rectangle.
PictureRect FitPicture(SlideFit fit, int pictureWidth, int pictureHeight, int areaWidth,
                       int areaHeight);

// The part of a placed picture that lies on the area: `shown` in area
// pixels, and the same part of the picture as fractions of its width and
// height (0 ... 1), which a resampler reads to draw `shown`.
struct VisiblePart {
    PictureRect shown;
    double left = 0, top = 0, right = 1, bottom = 1;
};
VisiblePart VisiblePartOf(const PictureRect& place, int areaWidth, int areaHeight);

}  // namespace veltrane
