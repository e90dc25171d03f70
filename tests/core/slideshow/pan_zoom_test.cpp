// Pan and zoom: where the view goes, and how it is drawn.
#include "core/slideshow/pan_zoom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veltrane {
namespace {

TEST(PanZoom, ViewStaysInsideAndMovesSteadily) {
    const int width = 2208, height = 1242;  // 1920 x 1080 enlarged
    for (uint32_t turn = 0; turn < 8; ++turn) {
        SCOPED_TRACE(turn);
        PanZoomRect last = PanZoomView(0, turn, width, height);
        for (int i = 0; i <= 100; ++i) {
            PanZoomRect v = PanZoomView(i / 100.0, turn, width, height);
            EXPECT_GE(v.x, 0);
            EXPECT_GE(v.y, 0);
            EXPECT_LE(v.x + v.width, width + 1e-9);
            EXPECT_LE(v.y + v.height, height + 1e-9);
            EXPECT_NEAR(v.width / v.height, static_cast<double>(width) / height, 1e-9);
            // A hundredth of the time moves and grows the view by a few pixels
            // at most: no jumps.
            EXPECT_LT(std::abs(v.x - last.x) + std::abs(v.width - last.width), 6);
            last = v;
        }
        // Zooms in on even turns, out on odd ones, by PanZoomScale.
        PanZoomRect start = PanZoomView(0, turn, width, height);
        PanZoomRect end = PanZoomView(1, turn, width, height);
        double wide = turn % 2 == 0 ? start.width : end.width;
        double narrow = turn % 2 == 0 ? end.width : start.width;
        EXPECT_NEAR(wide, width, 1e-9);
        EXPECT_NEAR(wide / narrow, PanZoomScale, 1e-9);
    }
}

// A picture moves from the start of its change in to the end of its change
// out: its seconds and two changes.
TEST(PanZoom, MovesOverItsTimeAndBothChanges) {
    struct Case {
        double elapsedMillis;
        int seconds;
        SlideTransition transition;
        double progress;
    } const cases[] = {
        {0, 6, SlideTransition::Fade, 0},
        {3800, 6, SlideTransition::Fade, 0.5},  // 6000 + 2 x 800
        {7600, 6, SlideTransition::Fade, 1},
        {5000, 5, SlideTransition::Cut, 1},                  // no change to wait for
        {3400, 5, SlideTransition::Wipe, 0.5},               // 5000 + 2 x 900
        {20000, 5, SlideTransition::Slide, 20000 / 6800.0},  // past its end: PanZoomView clamps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsedMillis);
        EXPECT_DOUBLE_EQ(PanZoomProgress(c.elapsedMillis, c.seconds, c.transition), c.progress);
    }
    // The enlarged frame of a screen, rounded to the nearest pixel.
    EXPECT_EQ(PanZoomSide(1920), 2208);
    EXPECT_EQ(PanZoomSide(1080), 1242);
    EXPECT_EQ(PanZoomSide(1366), 1571);  // 1570.9
}

TEST(PanZoom, DrawsTheViewBilinear) {
    // A 2 x 2 source: black, white / white, black.
    const uint32_t source[] = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000};
    std::vector<ViewColumn> columns;
    std::vector<uint32_t> row;
    // The whole source onto 2 x 2 is the source itself.
    uint32_t same[4] = {};
    DrawView(source, 2, 2, {0, 0, 2, 2}, same, 2, 2, &columns, &row);
    EXPECT_EQ(same[0], 0x000000u);
    EXPECT_EQ(same[1], 0xFFFFFFu);
    EXPECT_EQ(same[3], 0x000000u);
    // Its middle as one pixel mixes all four.
    uint32_t middle = 0;
    DrawView(source, 2, 2, {0.5, 0.5, 1, 1}, &middle, 1, 1, &columns, &row);
    EXPECT_NEAR(static_cast<int>(middle & 0xFF), 127, 1);
    EXPECT_EQ(middle & 0xFF, middle >> 16 & 0xFF);
    // A uniform source stays uniform at any view, and the scratch does not
    // grow beyond the output's width.
    std::vector<uint32_t> grey(64 * 36, 0x808080), out(40 * 20);
    DrawView(grey.data(), 64, 36, PanZoomView(0.37, 3, 64, 36), out.data(), 40, 20, &columns, &row);
    for (uint32_t p : out) EXPECT_EQ(p, 0x808080u);
    EXPECT_EQ(columns.size(), 40u);
}

TEST(PanZoom, FastestLoopsDrawThePlainLoopsPixels) {
    // Pixels of every value, the unused fourth byte included, at sizes that
    // leave odd pixels at the end of a row, and views of every kind.
    struct Case {
        int sourceWidth, sourceHeight, outWidth, outHeight;
        PanZoomRect view;
    };
    const Case cases[] = {
        {37, 23, 31, 19, PanZoomView(0.37, 3, 37, 23)},
        {37, 23, 31, 19, PanZoomView(0.9, 4, 37, 23)},
        {64, 36, 64, 36, {0, 0, 64, 36}},        // one to one
        {20, 10, 45, 27, {1.3, 0.7, 17.2, 8.1}},  // enlarged
        {1, 9, 7, 5, {0, 0.5, 1, 8}},             // one column
        {9, 1, 7, 3, {0.5, 0, 8, 1}},             // one row
    };
    uint32_t seed = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " to "
                                        << c.outWidth << "x" << c.outHeight);
        std::vector<uint32_t> source(static_cast<size_t>(c.sourceWidth) * c.sourceHeight);
        for (uint32_t& p : source) p = seed = seed * 1664525u + 1013904223u;
        std::vector<uint32_t> fastest(static_cast<size_t>(c.outWidth) * c.outHeight, 1);
        std::vector<uint32_t> plain(fastest.size(), 2);
        std::vector<ViewColumn> columns;
        std::vector<uint32_t> row;
        DrawView(source.data(), c.sourceWidth, c.sourceHeight, c.view, fastest.data(), c.outWidth,
                 c.outHeight, &columns, &row, PixelLoops::Fastest);
        DrawView(source.data(), c.sourceWidth, c.sourceHeight, c.view, plain.data(), c.outWidth,
                 c.outHeight, &columns, &row, PixelLoops::Plain);
        EXPECT_EQ(fastest, plain);
        for (uint32_t p : plain) ASSERT_EQ(p >> 24, 0u);
    }
}

}  // namespace
}  // namespace veltrane
