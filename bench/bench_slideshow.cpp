// The slide-show saver's per-step pixel loops at 1920 x 1080, timed without
// Wine: what one step of a fade, a slide, the pan and zoom and a caption
// costs the window's thread, and what averaging a 12-megapixel picture down
// before its filter costs the worker. Milliseconds of CPU a step (the
// process's CPU time, so that other work on the machine does not count),
// the best of several rounds.
//   bench_slideshow [WIDTH HEIGHT]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "core/slideshow/box_reduce.h"
#include "core/slideshow/caption_overlay.h"
#include "core/slideshow/pan_zoom.h"
#include "core/slideshow/slide_transition.h"

namespace veltrane {
namespace {

// The least CPU time of `rounds` rounds of `steps` calls, in ms a call.
double Time(int rounds, int steps, const std::function<void(int)>& step) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const std::clock_t start = std::clock();
        for (int i = 0; i < steps; ++i) step(i);
        const double took = static_cast<double>(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
        best = std::min(best, took / steps);
    }
    return best;
}

std::vector<uint32_t> Noise(size_t count, uint32_t seed) {
    std::vector<uint32_t> pixels(count);
    for (uint32_t& p : pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed >> 8;
    }
    return pixels;
}

}  // namespace
}  // namespace veltrane

int main(int argc, char** argv) {
    using namespace veltrane;
    const int width = argc > 2 ? std::atoi(argv[1]) : 1920;
    const int height = argc > 2 ? std::atoi(argv[2]) : 1080;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const std::vector<uint32_t> from = Noise(count, 1), to = Noise(count, 2);
    std::vector<uint32_t> out(count);
    const int movingWidth = static_cast<int>(width * PanZoomScale + 0.5);
    const int movingHeight = static_cast<int>(height * PanZoomScale + 0.5);
    const std::vector<uint32_t> moving =
        Noise(static_cast<size_t>(movingWidth) * static_cast<size_t>(movingHeight), 3);
    std::vector<ViewColumn> columns;
    std::vector<uint32_t> row;
    std::printf("frames of %dx%d, ms a step (best of 5 rounds):\n", width, height);
    for (SlideTransition t : {SlideTransition::Fade, SlideTransition::Slide}) {
        const double ms = Time(5, 20, [&](int i) {
            DrawTransition(t, from.data(), to.data(), out.data(), width, height, (i + 0.5) / 20);
        });
        std::printf("  %-28s %6.2f\n", SlideTransitionName(t), ms);
    }
    const double motion = Time(5, 20, [&](int i) {
        const PanZoomRect view = PanZoomView((i + 0.5) / 20, 1, movingWidth, movingHeight);
        DrawView(moving.data(), movingWidth, movingHeight, view, out.data(), width, height,
                 &columns, &row);
    });
    std::printf("  %-28s %6.2f\n", "pan and zoom", motion);
    // A caption band of a screen's width and two lines.
    const int bandHeight = std::max(height / 30, 8) * 3;
    const std::vector<uint32_t> coverage = Noise(static_cast<size_t>(width) * bandHeight, 4);
    const double caption = Time(5, 20, [&](int) {
        for (int y = 0; y < bandHeight; ++y)
            OverlayCaption(out.data() + static_cast<size_t>(y) * width,
                           coverage.data() + static_cast<size_t>(y) * width, width, 200);
    });
    std::printf("  %-28s %6.2f\n", "caption band", caption);
    // The worker: a 4000 x 3000 picture averaged down by 2 for this screen.
    std::vector<uint8_t> photo(4000u * 3000u * 3u);
    for (size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    std::vector<uint8_t> reduced(2000u * 1500u * 3u);
    const double reduce = Time(3, 1, [&](int) {
        BoxReduce(photo.data(), 4000, 3000, 3, 2, 2, reduced.data());
    });
    std::printf("12 MP picture averaged down by 2: %.1f ms\n", reduce);
    return 0;
}
