// The transitions between two frames.
#include "core/slideshow/slide_transition.h"

#include <cstring>

namespace veltrane {
namespace {

// Slow at both ends, as a hand would move it.
double Ease(double p) {
    return p * p * (3 - 2 * p);
}

}  // namespace

int TransitionMillis(SlideTransition transition) {
    switch (transition) {
        case SlideTransition::Cut: return 0;
        case SlideTransition::Fade: return 800;
        case SlideTransition::Slide:
        case SlideTransition::Wipe: return 900;
    }
    return 0;
}

void MixPixels(const uint32_t* from, const uint32_t* to, uint32_t* out, int count, int alpha) {
    const uint32_t weight = static_cast<uint32_t>(alpha);
    for (int i = 0; i < count; ++i) out[i] = MixPixel(from[i], to[i], weight);
}

void DrawTransition(SlideTransition transition, const uint32_t* from, const uint32_t* to,
                    uint32_t* out, int width, int height, double progress) {
    if (width <= 0 || height <= 0)
        return;
    if (!(progress > 0))
        progress = 0;
    if (progress > 1)
        progress = 1;
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    switch (transition) {
        case SlideTransition::Fade:
            MixPixels(from, to, out, static_cast<int>(count),
                      static_cast<int>(progress * 256 + 0.5));
            return;
        case SlideTransition::Slide: {
            // The first `offset` columns of `from` have left the screen.
            const int offset = static_cast<int>(Ease(progress) * width + 0.5);
            const size_t fromBytes = static_cast<size_t>(width - offset) * sizeof(uint32_t);
            for (int y = 0; y < height; ++y) {
                const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
                std::memcpy(out + row, from + row + offset, fromBytes);
                std::memcpy(out + row + (width - offset), to + row, rowBytes - fromBytes);
            }
            return;
        }
        case SlideTransition::Wipe: {
            const int edge = static_cast<int>(Ease(progress) * width + 0.5);
            const size_t toBytes = static_cast<size_t>(edge) * sizeof(uint32_t);
            for (int y = 0; y < height; ++y) {
                const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
                std::memcpy(out + row, to + row, toBytes);
                std::memcpy(out + row + edge, from + row + edge, rowBytes - toBytes);
            }
            return;
        }
        case SlideTransition::Cut:
            break;
    }
    std::memcpy(out, to, count * sizeof(uint32_t));
}

}  // namespace veltrane
