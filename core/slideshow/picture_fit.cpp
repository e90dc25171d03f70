// Fitting a picture to the screen.
#include "core/slideshow/picture_fit.h"

#include <algorithm>
#include <cstdint>

namespace veltrane {
namespace {

// numerator / denominator rounded to the nearest integer, at least 1.
int ScaleSide(int64_t numerator, int64_t denominator) {
    int64_t side = (2 * numerator + denominator) / (2 * denominator);
    return side < 1 ? 1 : static_cast<int>(side);
}

// The largest size of the picture inside (cover false) or covering (cover
// true) the area, at most FitEnlargeMax times the picture's own.
void Scale(bool cover, int64_t pw, int64_t ph, int64_t aw, int64_t ah, PictureRect* rect) {
    // The picture is relatively wider than the area when pw/ph > aw/ah.
    bool wider = pw * ah > aw * ph;
    // Fit matches the side that limits, fill the other one.
    bool matchWidth = !cover == wider;
    if (pw * ah == aw * ph) {
        rect->width = static_cast<int>(aw);
        rect->height = static_cast<int>(ah);
    } else if (matchWidth) {
        rect->width = static_cast<int>(aw);
        rect->height = ScaleSide(ph * aw, pw);
    } else {
        rect->height = static_cast<int>(ah);
        rect->width = ScaleSide(pw * ah, ph);
    }
    if (rect->width > FitEnlargeMax * pw || rect->height > FitEnlargeMax * ph) {
        rect->width = static_cast<int>(FitEnlargeMax * pw);
        rect->height = static_cast<int>(FitEnlargeMax * ph);
    }
}

}  // namespace

PictureRect FitPicture(SlideFit fit, int pictureWidth, int pictureHeight, int areaWidth,
                       int areaHeight) {
    PictureRect rect;
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return rect;
    const int64_t pw = pictureWidth, ph = pictureHeight, aw = areaWidth, ah = areaHeight;
    if (fit == SlideFit::Centre && pw <= aw && ph <= ah) {
        rect.width = pictureWidth;
        rect.height = pictureHeight;
    } else {
        const int64_t shapeA = pw * ah, shapeB = aw * ph;
        const bool close = std::max(shapeA, shapeB) * FillShapeDenominator <=
                           std::min(shapeA, shapeB) * FillShapeNumerator;
        Scale(fit == SlideFit::Fill && close, pw, ph, aw, ah, &rect);
    }
    // Centred, the half of an odd remainder rounded down.
    rect.x = static_cast<int>((aw - rect.width) / 2);
    rect.y = static_cast<int>((ah - rect.height) / 2);
    if (aw - rect.width < 0 && (aw - rect.width) % 2 != 0)
        rect.x -= 1;
    if (ah - rect.height < 0 && (ah - rect.height) % 2 != 0)
        rect.y -= 1;
    return rect;
}

VisiblePart VisiblePartOf(const PictureRect& place, int areaWidth, int areaHeight) {
    VisiblePart part;
    if (place.width <= 0 || place.height <= 0)
        return part;
    const int left = std::max(place.x, 0), top = std::max(place.y, 0);
    const int right = std::min(place.x + place.width, areaWidth);
    const int bottom = std::min(place.y + place.height, areaHeight);
    if (right <= left || bottom <= top)
        return part;
    part.shown = {left, top, right - left, bottom - top};
    part.left = static_cast<double>(left - place.x) / place.width;
    part.top = static_cast<double>(top - place.y) / place.height;
    part.right = static_cast<double>(right - place.x) / place.width;
    part.bottom = static_cast<double>(bottom - place.y) / place.height;
    return part;
}

}  // namespace veltrane
