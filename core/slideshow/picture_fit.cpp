// Fitting a picture to the screen.
#include "core/slideshow/picture_fit.h"

#include <cstdint>

namespace veltrane {
namespace {

// numerator / denominator rounded to the nearest integer, at least 1.
int ScaleSide(int64_t numerator, int64_t denominator) {
    int64_t side = (2 * numerator + denominator) / (2 * denominator);
    return side < 1 ? 1 : static_cast<int>(side);
}

}  // namespace

PictureRect FitPicture(SlideFit fit, int pictureWidth, int pictureHeight, int areaWidth,
                       int areaHeight) {
    PictureRect rect;
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return rect;
    const int64_t pw = pictureWidth, ph = pictureHeight, aw = areaWidth, ah = areaHeight;
    if (fit == SlideFit::Centre) {
        rect.width = pictureWidth;
        rect.height = pictureHeight;
    } else {
        // The picture is relatively wider than the area when pw/ph > aw/ah.
        bool wider = pw * ah > aw * ph;
        // Fit matches the side that limits, fill the other one.
        bool matchWidth = (fit == SlideFit::Fit) == wider;
        if (pw * ah == aw * ph) {
            rect.width = areaWidth;
            rect.height = areaHeight;
        } else if (matchWidth) {
            rect.width = areaWidth;
            rect.height = ScaleSide(ph * aw, pw);
        } else {
            rect.height = areaHeight;
            rect.width = ScaleSide(pw * ah, ph);
        }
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

}  // namespace veltrane
