// Pan and zoom.
#include "core/slideshow/pan_zoom.h"

#include <algorithm>
#include <cstddef>

#include "core/slideshow/slide_transition.h"

#ifdef VELTRANE_SSE2_LOOPS
#include <emmintrin.h>
#endif

namespace veltrane {
namespace {

// A row of the view, each pixel from two neighbours of the mixed source row.
void SampleRow(const uint32_t* from, const ViewColumn* columns, int first, int right,
               uint32_t* to, int count) {
    for (int x = 0; x < count; ++x) {
        const int left = columns[x].offset - first;
        to[x] = MixPixel(from[left], from[left + right], columns[x].weight);
    }
}

#ifdef VELTRANE_SSE2_LOOPS
// The same with SSE2, to the same bits (as MixPixels' own). One pixel of the
// view as four 16-bit lanes: its two neighbours (left in the low half, right
// in the high half) weighed and added.
__attribute__((target("sse2"))) inline __m128i SampleWide(const uint32_t* pair, uint32_t weight) {
    const __m128i both = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair)), _mm_setzero_si128());
    const __m128i weights = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - weight)),
                                               _mm_set1_epi16(static_cast<short>(weight)));
    const __m128i product = _mm_mullo_epi16(both, weights);
    return _mm_add_epi16(product, _mm_srli_si128(product, 8));
}

__attribute__((target("sse2"))) void SampleRowWide(const uint32_t* from,
                                                   const ViewColumn* columns, int first,
                                                   int right, uint32_t* to, int count) {
    // Two neighbours are read as one 8-byte pair: only where the right one
    // is the next pixel.
    if (right != 1) {
        SampleRow(from, columns, first, right, to, count);
        return;
    }
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    int x = 0;
    for (; x + 2 <= count; x += 2) {
        const __m128i one = SampleWide(from + (columns[x].offset - first), columns[x].weight);
        const __m128i two =
            SampleWide(from + (columns[x + 1].offset - first), columns[x + 1].weight);
        const __m128i lanes = _mm_srli_epi16(_mm_unpacklo_epi64(one, two), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + x),
                         _mm_and_si128(_mm_packus_epi16(lanes, lanes), colours));
    }
    SampleRow(from, columns + x, first, right, to + x, count - x);
}
#endif

}  // namespace

PanZoomRect PanZoomView(double progress, uint32_t turn, int sourceWidth, int sourceHeight) {
    if (!(progress > 0))
        progress = 0;
    if (progress > 1)
        progress = 1;
    const double zoomIn = 1 + (PanZoomScale - 1) * progress;
    const double zoom = turn % 2 == 0 ? zoomIn : PanZoomScale + 1 - zoomIn;
    PanZoomRect view;
    view.width = sourceWidth / zoom;
    view.height = sourceHeight / zoom;
    // The room the view has to move in, and where in it the view is: from
    // one corner's side towards the opposite one, by the turn.
    const double roomX = sourceWidth - view.width, roomY = sourceHeight - view.height;
    const double towardsRight = (turn / 2) % 2 == 0 ? progress : 1 - progress;
    const double towardsBottom = (turn / 4) % 2 == 0 ? progress : 1 - progress;
    // Only part of the room, so that the middle of the picture stays in
    // view.
    view.x = roomX * (0.25 + 0.5 * towardsRight);
    view.y = roomY * (0.25 + 0.5 * towardsBottom);
    return view;
}

void DrawView(const uint32_t* source, int sourceWidth, int sourceHeight, const PanZoomRect& view,
              uint32_t* out, int outWidth, int outHeight, std::vector<ViewColumn>* columns,
              std::vector<uint32_t>* row, PixelLoops loops) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || outWidth <= 0 || outHeight <= 0)
        return;
    if (columns->size() < static_cast<size_t>(outWidth))
        columns->resize(static_cast<size_t>(outWidth));
    if (row->size() < static_cast<size_t>(sourceWidth))
        row->resize(static_cast<size_t>(sourceWidth));
    auto sampleRow = SampleRow;
#ifdef VELTRANE_SSE2_LOOPS
    if (WideLoops(loops))
        sampleRow = SampleRowWide;
#endif
    const double stepX = view.width / outWidth, stepY = view.height / outHeight;
    // Pixel centres: output pixel i samples the source at its own centre.
    for (int x = 0; x < outWidth; ++x) {
        double at = view.x + (x + 0.5) * stepX - 0.5;
        at = std::clamp(at, 0.0, static_cast<double>(sourceWidth - 1));
        int left = std::min(static_cast<int>(at), std::max(sourceWidth - 2, 0));
        (*columns)[static_cast<size_t>(x)] = {
            left, static_cast<uint32_t>((at - left) * 256 + 0.5)};
    }
    // The source columns the view takes (the columns' lefts only grow).
    const int right = sourceWidth == 1 ? 0 : 1;
    const int first = (*columns)[0].offset;
    const int span = (*columns)[static_cast<size_t>(outWidth) - 1].offset + right - first + 1;
    uint32_t* mixed = row->data();
    for (int y = 0; y < outHeight; ++y) {
        double at = view.y + (y + 0.5) * stepY - 0.5;
        at = std::clamp(at, 0.0, static_cast<double>(sourceHeight - 1));
        const int top = std::min(static_cast<int>(at), std::max(sourceHeight - 2, 0));
        const uint32_t down = static_cast<uint32_t>((at - top) * 256 + 0.5);
        const uint32_t* row0 = source + static_cast<std::ptrdiff_t>(top) * sourceWidth + first;
        // The two source rows mixed once, then each output pixel from two
        // neighbours of that row: two mixes a pixel, not three.
        const uint32_t* from = row0;
        if (down != 0 && sourceHeight > 1) {
            MixPixels(row0, row0 + sourceWidth, mixed, span, static_cast<int>(down), loops);
            from = mixed;
        }
        sampleRow(from, columns->data(), first, right,
                  out + static_cast<std::ptrdiff_t>(y) * outWidth, outWidth);
    }
}

}  // namespace veltrane
