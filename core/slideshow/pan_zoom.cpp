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
              uint32_t* out, int outWidth, int outHeight, std::vector<ViewColumn>* columns,
              std::vector<uint32_t>* row) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || outWidth <= 0 || outHeight <= 0)
        return;
    if (columns->size() < static_cast<size_t>(outWidth))
        columns->resize(static_cast<size_t>(outWidth));
    if (row->size() < static_cast<size_t>(sourceWidth))
        row->resize(static_cast<size_t>(sourceWidth));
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
            const uint32_t* row1 = row0 + sourceWidth;
            for (int i = 0; i < span; ++i) mixed[i] = MixPixel(row0[i], row1[i], down);
            from = mixed;
        }
        uint32_t* to = out + static_cast<std::ptrdiff_t>(y) * outWidth;
        for (int x = 0; x < outWidth; ++x) {
            const ViewColumn c = (*columns)[static_cast<size_t>(x)];
            const int left = c.offset - first;
            to[x] = MixPixel(from[left], from[left + right], c.weight);
        }
    }
}

}  // namespace veltrane
