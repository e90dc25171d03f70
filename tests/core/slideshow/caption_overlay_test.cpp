// A caption reads on any picture: text against band by the contrast measure.
#include "core/slideshow/caption_overlay.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

uint32_t Overlaid(uint32_t picture, uint32_t coverage, int opacity) {
    OverlayCaption(&picture, &coverage, 1, opacity);
    return picture;
}

TEST(CaptionOverlay, TextStandsOutOnEveryPicture) {
    for (uint32_t picture : {0xFFFFFFu, 0x000000u, 0x808080u, 0xFFFF00u, 0x00FFFFu, 0xFF0000u}) {
        SCOPED_TRACE(testing::Message() << std::hex << picture);
        const uint32_t band = Overlaid(picture, 0, 256);
        const uint32_t text = Overlaid(picture, 0xFF, 256);
        EXPECT_EQ(text, 0xFFFFFFu);
        EXPECT_GE(ContrastRatio(text, band), 4.5);
    }
}

TEST(CaptionOverlay, FadesWithItsPicture) {
    EXPECT_EQ(Overlaid(0xFFFFFF, 0xFF, 0), 0xFFFFFFu);
    EXPECT_EQ(Overlaid(0x204060, 0xFF, 0), 0x204060u);
    EXPECT_EQ(Overlaid(0x204060, 0x00, 0), 0x204060u);
    // Half way the band is half as dark and the text half as bright.
    const uint32_t halfBand = Overlaid(0xFFFFFF, 0, 128);
    EXPECT_NEAR(static_cast<int>(halfBand & 0xFF), 255 - (256 - CaptionBandKeep) / 2, 2);
    const uint32_t halfText = Overlaid(0x000000, 0xFF, 128);
    EXPECT_NEAR(static_cast<int>(halfText & 0xFF), 128, 2);
}

// The caption's font, band and place follow the screen's size.
TEST(CaptionOverlay, PlacesTheCaptionOnEveryScreen) {
    struct Case {
        int width, height, boxWidth, boxHeight;
        CaptionMetrics metrics;
        CaptionSpot bottom, middle;
    };
    const Case cases[] = {
        {1920, 1080, 600, 72, {36, 18, 1692}, {660, 972}, {660, 504}},
        {1024, 768, 301, 51, {25, 12, 898}, {361, 692}, {361, 358}},
        // A small preview: the font never drops below 8 pixels.
        {152, 112, 60, 16, {8, 4, 129}, {46, 88}, {46, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const CaptionMetrics m = CaptionMetricsFor(c.width, c.height);
        EXPECT_EQ(m.lineHeight, c.metrics.lineHeight);
        EXPECT_EQ(m.pad, c.metrics.pad);
        EXPECT_EQ(m.wrapWidth, c.metrics.wrapWidth);
        for (bool atBottom : {true, false}) {
            const CaptionSpot spot =
                CaptionSpotFor(c.width, c.height, c.boxWidth, c.boxHeight, atBottom);
            const CaptionSpot& expected = atBottom ? c.bottom : c.middle;
            EXPECT_EQ(spot.left, expected.left);
            EXPECT_EQ(spot.top, expected.top);
        }
    }
}

TEST(CaptionOverlay, ContrastRatioIsWcags) {
    EXPECT_NEAR(ContrastRatio(0xFFFFFF, 0x000000), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(0x777777, 0xFFFFFF), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(0x123456, 0x123456), 1.0, 1e-9);
}

}  // namespace
}  // namespace veltrane
