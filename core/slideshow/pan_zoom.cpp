// Pan and zoom.
#include "core/slideshow/pan_zoom.h"

#include <algorithm>
#include <cstddef>

#include "core/slideshow/slide_transition.h"

namespace veltrane {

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
              uint32_t* out, int outWidth, int outHeight, std::vector<ViewColumn>* columns) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || outWidth <= 0 || outHeight <= 0)
        return;
    if (columns->size() < static_cast<size_t>(outWidth))
        columns->resize(static_cast<size_t>(outWidth));
    const double stepX = view.width / outWidth, stepY = view.height / outHeight;
    // Pixel centres: output pixel i samples the source at its own centre.
    for (int x = 0; x < outWidth; ++x) {
        double at = view.x + (x + 0.5) * stepX - 0.5;
        at = std::clamp(at, 0.0, static_cast<double>(sourceWidth - 1));
        int left = std::min(static_cast<int>(at), std::max(sourceWidth - 2, 0));
        (*columns)[static_cast<size_t>(x)] = {
            left, static_cast<uint32_t>((at - left) * 256 + 0.5)};
    }
    const bool oneColumn = sourceWidth == 1;
    for (int y = 0; y < outHeight; ++y) {
        double at = view.y + (y + 0.5) * stepY - 0.5;
        at = std::clamp(at, 0.0, static_cast<double>(sourceHeight - 1));
        const int top = std::min(static_cast<int>(at), std::max(sourceHeight - 2, 0));
        const uint32_t down = static_cast<uint32_t>((at - top) * 256 + 0.5);
        const uint32_t* row0 = source + static_cast<std::ptrdiff_t>(top) * sourceWidth;
        const uint32_t* row1 = sourceHeight > 1 ? row0 + sourceWidth : row0;
        uint32_t* to = out + static_cast<std::ptrdiff_t>(y) * outWidth;
        for (int x = 0; x < outWidth; ++x) {
            const ViewColumn c = (*columns)[static_cast<size_t>(x)];
            const int right = oneColumn ? c.offset : c.offset + 1;
            const uint32_t a = row0[c.offset], b = row0[right], d = row1[c.offset],
                           e = row1[right];
            to[x] = MixPixel(MixPixel(a, b, c.weight), MixPixel(d, e, c.weight), down);
        }
    }
}

}  // namespace veltrane
