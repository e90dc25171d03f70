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

TEST(CaptionOverlay, ContrastRatioIsWcags) {
    EXPECT_NEAR(ContrastRatio(0xFFFFFF, 0x000000), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(0x777777, 0xFFFFFF), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(0x123456, 0x123456), 1.0, 1e-9);
}

}  // namespace
}  // namespace veltrane
