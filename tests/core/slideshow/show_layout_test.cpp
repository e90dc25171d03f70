// The slide show's text on screens of several sizes.
#include "core/slideshow/show_layout.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(ShowLayout, PlacesTextOnEveryScreen) {
    struct Case {
        int width, height, textHeight;
        ShowTextBand band;
        int captionTop, messageTop;
    };
    const Case cases[] = {
        {1920, 1080, 36, {36, 96, 1824}, 1008, 522},
        {1024, 768, 50, {25, 51, 973}, 693, 359},
        // A small preview window: the font never drops below 8 pixels.
        {152, 112, 16, {8, 7, 145}, 88, 48},
        // Text taller than the screen starts above it.
        {200, 100, 120, {8, 10, 190}, -28, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const ShowTextBand band = ShowTextBandFor(c.width, c.height);
        EXPECT_EQ(band.lineHeight, c.band.lineHeight);
        EXPECT_EQ(band.left, c.band.left);
        EXPECT_EQ(band.right, c.band.right);
        EXPECT_EQ(CaptionTop(band, c.height, c.textHeight), c.captionTop);
        EXPECT_EQ(MessageTop(c.height, c.textHeight), c.messageTop);
    }
}

}  // namespace
}  // namespace veltrane
