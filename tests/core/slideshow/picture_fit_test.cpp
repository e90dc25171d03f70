// Fitting a picture to the screen without distortion.
#include "core/slideshow/picture_fit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veltrane {
namespace {

TEST(PictureFit, PlacesEveryFit) {
    struct Case {
        SlideFit fit;
        int pw, ph, aw, ah;
        PictureRect expected;
    };
    const Case cases[] = {
        // A wide picture on a 4:3 screen: bands above and below; too wide
        // to fill without losing a third of it, so fill fits too.
        {SlideFit::Fit, 2000, 1000, 1024, 768, {0, 128, 1024, 512}},
        {SlideFit::Fill, 2000, 1000, 1024, 768, {0, 128, 1024, 512}},
        // A 3:2 photo is close to 4:3: fill cuts its sides.
        {SlideFit::Fit, 1500, 1000, 1024, 768, {0, 42, 1024, 683}},
        {SlideFit::Fill, 1500, 1000, 1024, 768, {-64, 0, 1152, 768}},
        // A tall picture: bands left and right, whatever the fit.
        {SlideFit::Fit, 1000, 2000, 1024, 768, {320, 0, 384, 768}},
        {SlideFit::Fill, 1000, 2000, 1024, 768, {320, 0, 384, 768}},
        {SlideFit::Centre, 1000, 2000, 1024, 768, {320, 0, 384, 768}},
        // A panorama on a 16:9 screen.
        {SlideFit::Fill, 8000, 1000, 1920, 1080, {0, 420, 1920, 240}},
        // The same proportions: the whole area either way.
        {SlideFit::Fit, 800, 600, 1024, 768, {0, 0, 1024, 768}},
        {SlideFit::Fill, 800, 600, 1024, 768, {0, 0, 1024, 768}},
        // Enlarged at most twice, by fit and by fill alike.
        {SlideFit::Fit, 400, 300, 1024, 768, {112, 84, 800, 600}},
        {SlideFit::Fill, 400, 300, 1024, 768, {112, 84, 800, 600}},
        {SlideFit::Fit, 16, 16, 1024, 768, {496, 368, 32, 32}},
        {SlideFit::Fill, 16, 16, 1024, 768, {496, 368, 32, 32}},
        // Shrunk.
        {SlideFit::Fit, 3000, 1000, 1024, 768, {0, 213, 1024, 341}},
        // Centre keeps the size of a smaller picture and shrinks a larger
        // one to fit.
        {SlideFit::Centre, 70, 46, 1024, 768, {477, 361, 70, 46}},
        {SlideFit::Centre, 16, 16, 1024, 768, {504, 376, 16, 16}},
        {SlideFit::Centre, 1100, 800, 1024, 768, {0, 11, 1024, 745}},
        {SlideFit::Centre, 4000, 3000, 1920, 1080, {240, 0, 1440, 1080}},
        // Odd remainders round down.
        {SlideFit::Centre, 3, 3, 10, 10, {3, 3, 3, 3}},
        {SlideFit::Fill, 13, 10, 12, 10, {-1, 0, 13, 10}},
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

// Over many sizes: fit lies inside and touches two opposite edges unless it
// reached the enlargement limit, fill covers where it fills, and both keep
// the proportions within a pixel.
TEST(PictureFit, KeepsProportionsOverManySizes) {
    const int sizes[] = {1, 2, 3, 7, 64, 100, 333, 640, 768, 900, 1023, 1024, 4000};
    for (int pw : sizes)
        for (int ph : sizes)
            for (SlideFit fit : {SlideFit::Fit, SlideFit::Fill, SlideFit::Centre}) {
                const int aw = 1024, ah = 768;
                PictureRect r = FitPicture(fit, pw, ph, aw, ah);
                SCOPED_TRACE(testing::Message() << SlideFitName(fit) << " " << pw << "x" << ph);
                EXPECT_LE(r.width, FitEnlargeMax * pw);
                EXPECT_LE(r.height, FitEnlargeMax * ph);
                bool touchesWidth = r.width == aw && r.x == 0;
                bool touchesHeight = r.height == ah && r.y == 0;
                bool enlargedMost = r.width == FitEnlargeMax * pw && r.height == FitEnlargeMax * ph;
                bool covers = r.x <= 0 && r.y <= 0 && r.x + r.width >= aw && r.y + r.height >= ah;
                bool inside = r.x >= 0 && r.y >= 0 && r.x + r.width <= aw && r.y + r.height <= ah;
                if (fit == SlideFit::Centre && pw <= aw && ph <= ah) {
                    EXPECT_EQ(r.width, pw);
                    EXPECT_EQ(r.height, ph);
                    continue;
                }
                EXPECT_TRUE(touchesWidth || touchesHeight || enlargedMost);
                EXPECT_TRUE(inside || (fit == SlideFit::Fill && covers));
                if (fit == SlideFit::Fill && !inside) {
                    // Only a picture of about the screen's shape is cut.
                    double shape = static_cast<double>(pw) * ah / (static_cast<double>(aw) * ph);
                    EXPECT_LE(std::max(shape, 1 / shape), 1.2 + 1e-9);
                }
                // width / height against pw / ph, the rounded side off by at
                // most half a pixel.
                if (!enlargedMost) {
                    double exact = touchesWidth ? static_cast<double>(r.width) * ph / pw
                                                : static_cast<double>(r.height) * pw / ph;
                    double rounded = touchesWidth ? r.height : r.width;
                    if (exact >= 1) {
                        EXPECT_NEAR(rounded, exact, 0.5);
                    }
                }
            }
}

TEST(PictureFit, VisiblePartIsWhatTheScreenCuts) {
    // Fill cuts 64 pixels on either side of 1152.
    VisiblePart cut = VisiblePartOf({-64, 0, 1152, 768}, 1024, 768);
    EXPECT_EQ(cut.shown, (PictureRect{0, 0, 1024, 768}));
    EXPECT_DOUBLE_EQ(cut.left, 64.0 / 1152);
    EXPECT_DOUBLE_EQ(cut.right, 1088.0 / 1152);
    EXPECT_DOUBLE_EQ(cut.top, 0);
    EXPECT_DOUBLE_EQ(cut.bottom, 1);
    // Inside: all of the picture.
    VisiblePart inside = VisiblePartOf({112, 84, 800, 600}, 1024, 768);
    EXPECT_EQ(inside.shown, (PictureRect{112, 84, 800, 600}));
    EXPECT_DOUBLE_EQ(inside.left, 0);
    EXPECT_DOUBLE_EQ(inside.right, 1);
    // Nothing on the area.
    EXPECT_EQ(VisiblePartOf({2000, 0, 10, 10}, 1024, 768).shown, PictureRect{});
    EXPECT_EQ(VisiblePartOf({}, 1024, 768).shown, PictureRect{});
}

}  // namespace
}  // namespace veltrane
