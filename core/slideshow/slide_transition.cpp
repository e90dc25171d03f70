// The transitions between two frames.
#include "core/slideshow/slide_transition.h"

#include <cstring>

#ifdef VELTRANE_SSE2_LOOPS
#include <emmintrin.h>
#endif

namespace veltrane {
namespace {

#ifdef VELTRANE_SSE2_LOOPS
// MixPixel on four pixels at a time, to the same bits: each channel is
// (a * (256 - w) + b * w) >> 8 in a 16-bit lane, which cannot overflow (at
// most 255 * 256), and the fourth byte stays 0. Returns how many pixels it
// mixed: all but the last few.
__attribute__((target("sse2"))) int MixPixelsWide(const uint32_t* from, const uint32_t* to,
                                                  uint32_t* out, int count, uint32_t weight) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i keepFrom = _mm_set1_epi16(static_cast<short>(256 - weight));
    const __m128i takeTo = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        const __m128i low = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keepFrom),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), takeTo)),
            8);
        const __m128i high = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keepFrom),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), takeTo)),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_and_si128(_mm_packus_epi16(low, high), colours));
    }
    return i;
}
#endif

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

#ifdef VELTRANE_SSE2_LOOPS
bool WideLoops(PixelLoops loops) {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse2") != 0;
    }();
    return loops == PixelLoops::Fastest && has;
}
#else
bool WideLoops(PixelLoops) {
    return false;
}
#endif

void MixPixels(const uint32_t* from, const uint32_t* to, uint32_t* out, int count, int alpha,
               PixelLoops loops) {
    const uint32_t weight = static_cast<uint32_t>(alpha);
    int i = 0;
#ifdef VELTRANE_SSE2_LOOPS
    if (WideLoops(loops))
        i = MixPixelsWide(from, to, out, count, weight);
#else
    (void)loops;
#endif
    for (; i < count; ++i) out[i] = MixPixel(from[i], to[i], weight);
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
