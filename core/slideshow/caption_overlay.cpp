// Laying a caption over its picture.
#include "core/slideshow/caption_overlay.h"

#include <algorithm>
#include <cmath>

namespace veltrane {

CaptionMetrics CaptionMetricsFor(int screenWidth, int screenHeight) {
    CaptionMetrics m;
    m.lineHeight = std::max(screenHeight / 30, 8);
    m.pad = m.lineHeight / 2;
    m.wrapWidth = std::max(screenWidth - screenWidth / 10 - 2 * m.pad, 1);
    return m;
}

CaptionSpot CaptionSpotFor(int screenWidth, int screenHeight, int boxWidth, int boxHeight,
                           bool atBottom) {
    const int lineHeight = CaptionMetricsFor(screenWidth, screenHeight).lineHeight;
    return {(screenWidth - boxWidth) / 2,
            atBottom ? screenHeight - lineHeight - boxHeight : (screenHeight - boxHeight) / 2};
}

int LeavingCaptionOpacity(double progress) {
    return static_cast<int>((1 - 2 * progress) * 256);
}

int ComingCaptionOpacity(double progress) {
    return static_cast<int>((2 * progress - 1) * 256);
}

void OverlayCaption(uint32_t* pixels, const uint32_t* coverage, int count, int opacity) {
    if (opacity <= 0)
        return;
    if (opacity > 256)
        opacity = 256;
    // The band keeps 256 - opacity * (256 - keep) / 256 of the picture.
    const uint32_t keep =
        static_cast<uint32_t>(256 - opacity * (256 - CaptionBandKeep) / 256);
    for (int i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        uint32_t redBlue = (p & 0xFF00FFu) * keep >> 8 & 0xFF00FFu;
        uint32_t green = (p & 0x00FF00u) * keep >> 8 & 0x00FF00u;
        // Coverage 0 ... 255 as 0 ... 256, so that full text is white.
        const uint32_t covered = coverage[i] & 0xFFu;
        const uint32_t text = (covered + (covered >> 7)) * static_cast<uint32_t>(opacity) >> 8;
        if (text) {
            // Towards white by the text's coverage.
            const uint32_t rest = 256 - text;
            redBlue = ((redBlue * rest >> 8) & 0xFF00FFu) + ((0xFF00FFu * text >> 8) & 0xFF00FFu);
            green = ((green * rest >> 8) & 0x00FF00u) + ((0x00FF00u * text >> 8) & 0x00FF00u);
        }
        pixels[i] = redBlue | green;
    }
}

namespace {

double Luminance(uint32_t colour) {
    double sum = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        double c = static_cast<double>(colour >> (16 - 8 * i) & 0xFF) / 255;
        c = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        sum += weights[i] * c;
    }
    return sum;
}

}  // namespace

double ContrastRatio(uint32_t first, uint32_t second) {
    const double a = Luminance(first), b = Luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace veltrane
