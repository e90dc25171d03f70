// Fitting a picture to the screen without distortion.
#include "core/slideshow/picture_fit.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(PictureFit, PlacesEveryFit) {
    struct Case {
        SlideFit fit;
        int pw, ph, aw, ah;
        PictureRect expected;
    };
    const Case cases[] = {
        // A wide picture on a 4:3 screen: bands above and below, or sides cut.
        {SlideFit::Fit, 200, 100, 1024, 768, {0, 128, 1024, 512}},
        {SlideFit::Fill, 200, 100, 1024, 768, {-256, 0, 1536, 768}},
        // A tall picture: bands left and right, or top and bottom cut.
        {SlideFit::Fit, 100, 200, 1024, 768, {320, 0, 384, 768}},
        {SlideFit::Fill, 100, 200, 1024, 768, {0, -640, 1024, 2048}},
        // The same proportions: the whole area either way.
        {SlideFit::Fit, 4, 3, 1024, 768, {0, 0, 1024, 768}},
        {SlideFit::Fill, 4, 3, 1024, 768, {0, 0, 1024, 768}},
        // Enlarged and shrunk alike.
        {SlideFit::Fit, 3000, 1000, 1024, 768, {0, 213, 1024, 341}},
        // Centre keeps the size, smaller or larger than the area.
        {SlideFit::Centre, 70, 46, 1024, 768, {477, 361, 70, 46}},
        {SlideFit::Centre, 1100, 800, 1024, 768, {-38, -16, 1100, 800}},
        // Odd remainders round down.
        {SlideFit::Centre, 3, 3, 10, 10, {3, 3, 3, 3}},
        {SlideFit::Centre, 13, 13, 10, 10, {-2, -2, 13, 13}},
        // A sliver never becomes 0 pixels.
        {SlideFit::Fit, 10000, 1, 100, 100, {0, 49, 100, 1}},
        // Rounding to the nearest pixel: 640 x 480 * (333 / 640) = 249.75.
        {SlideFit::Fit, 640, 480, 333, 1000, {0, 375, 333, 250}},
        // Nothing to draw or nowhere to draw it.
        {SlideFit::Fit, 0, 10, 100, 100, {}},
        {SlideFit::Fill, 10, 10, 100, 0, {}},
        {SlideFit::Centre, -1, 10, 100, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << SlideFitName(c.fit) << " " << c.pw << "x" << c.ph
                                        << " on " << c.aw << "x" << c.ah);
        PictureRect r = FitPicture(c.fit, c.pw, c.ph, c.aw, c.ah);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

// Over many sizes: fit lies inside and touches two opposite edges, fill
// covers and touches, and both keep the proportions within a pixel.
TEST(PictureFit, KeepsProportionsOverManySizes) {
    const int sizes[] = {1, 2, 3, 7, 64, 100, 333, 640, 768, 1023, 1024, 4000};
    for (int pw : sizes)
        for (int ph : sizes)
            for (SlideFit fit : {SlideFit::Fit, SlideFit::Fill}) {
                const int aw = 1024, ah = 768;
                PictureRect r = FitPicture(fit, pw, ph, aw, ah);
                SCOPED_TRACE(testing::Message() << SlideFitName(fit) << " " << pw << "x" << ph);
                bool touchesWidth = r.width == aw && r.x == 0;
                bool touchesHeight = r.height == ah && r.y == 0;
                EXPECT_TRUE(touchesWidth || touchesHeight);
                if (fit == SlideFit::Fit) {
                    EXPECT_GE(r.x, 0);
                    EXPECT_GE(r.y, 0);
                    EXPECT_LE(r.x + r.width, aw);
                    EXPECT_LE(r.y + r.height, ah);
                } else {
                    EXPECT_LE(r.x, 0);
                    EXPECT_LE(r.y, 0);
                    EXPECT_GE(r.x + r.width, aw);
                    EXPECT_GE(r.y + r.height, ah);
                }
                // width / height against pw / ph, the rounded side off by at
                // most half a pixel.
                double exact = touchesWidth ? static_cast<double>(aw) * ph / pw
                                            : static_cast<double>(ah) * pw / ph;
                double rounded = touchesWidth ? r.height : r.width;
                if (exact >= 1) {
                    EXPECT_NEAR(rounded, exact, 0.5);
                }
            }
}

}  // namespace
}  // namespace veltrane
