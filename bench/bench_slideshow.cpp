// The slide-show saver's per-step pixel loops at 1920 x 1080, timed without
// Wine: what one step of a fade, a slide, the pan and zoom and a caption
// costs the window's thread, and what averaging a 12-megapixel picture down
// before its filter costs the worker, and what the preview saves by decoding
// a camera JPEG's EXIF thumbnail in place of the whole picture. Milliseconds of CPU a step (the
// process's CPU time, so that other work on the machine does not count),
// the best of several rounds.
//   bench_slideshow [WIDTH HEIGHT]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slideshow/box_reduce.h"
#include "core/slideshow/caption_overlay.h"
#include "core/slideshow/pan_zoom.h"
#include "core/slideshow/picture_orientation.h"
#include "core/slideshow/slide_transition.h"
#include "core/slideshow/stb_codecs.h"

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

std::string EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height) {
    std::string jpeg;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<size_t>(size));
        },
        &jpeg, width, height, 3, rgb.data(), 90);
    return jpeg;
}

std::string Little(uint32_t value, int size) {
    std::string bytes;
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
}

// A camera's file: `main` with an EXIF segment after its start that holds
// the orientation (IFD0) and `thumbnail` (IFD1), little-endian.
std::string WithThumbnail(const std::string& main, const std::string& thumbnail) {
    auto entry = [](uint32_t tag, uint32_t type, uint32_t value) {
        return Little(tag, 2) + Little(type, 2) + Little(1, 4) + Little(value, 4);
    };
    const uint32_t ifd1 = 8 + 2 + 12 + 4;
    const uint32_t thumbnailAt = ifd1 + 2 + 2 * 12 + 4;
    std::string tiff = "II" + Little(42, 2) + Little(8, 4);
    tiff += Little(1, 2) + entry(0x0112, 3, 1) + Little(ifd1, 4);
    tiff += Little(2, 2) + entry(0x0201, 4, thumbnailAt) +
            entry(0x0202, 4, static_cast<uint32_t>(thumbnail.size())) + Little(0, 4);
    const std::string body = std::string("Exif\0\0", 6) + tiff + thumbnail;
    const size_t length = body.size() + 2;
    return main.substr(0, 2) + "\xFF\xE1" + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xFF) + body + main.substr(2);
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
    // The preview: a camera's 12 MP JPEG decoded whole, against its 160 x 120
    // thumbnail. A smooth picture with some grain, so that the JPEG is of a
    // photo's size.
    for (int y = 0; y < 3000; ++y)
        for (int x = 0; x < 4000; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (static_cast<size_t>(y) * 4000 + x) * 3 + c;
                photo[i] = static_cast<uint8_t>((x / 16 + y / 12 + c * 60) % 200 +
                                                (i * 2654435761u >> 28));
            }
    std::vector<uint8_t> small(160u * 120u * 3u);
    BoxReduce(photo.data(), 4000, 3000, 3, 25, 25, small.data());
    const std::string file =
        WithThumbnail(EncodeJpeg(photo, 4000, 3000), EncodeJpeg(small, 160, 120));
    const std::string_view thumbnail = JpegThumbnail(file);
    if (thumbnail.empty()) {
        std::fprintf(stderr, "the thumbnail was not found\n");
        return 1;
    }
    auto decode = [](std::string_view bytes) {
        int w, h, n;
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &n, 3);
        if (!pixels)
            std::abort();
        stbi_image_free(pixels);
    };
    const double whole = Time(3, 1, [&](int) { decode(file); });
    const double thumb = Time(5, 20, [&](int) { decode(JpegThumbnail(file)); });
    std::printf("12 MP JPEG (%.1f MB) decoded whole: %.1f ms (%.0f MB of pixels); its 160x120 "
                "thumbnail: %.2f ms (%.2f MB)\n",
                static_cast<double>(file.size()) / 1e6, whole, 4000.0 * 3000 * 3 / 1e6, thumb,
                160.0 * 120 * 3 / 1e6);
    return 0;
}
