// Averaging a picture down by whole factors in linear light.
#include "core/slideshow/box_reduce.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrane {
namespace {

TEST(BoxReduce, FactorIsTheWholePartOfTheRatio) {
    struct Case {
        double from;
        int to;
        int factor;
    };
    const Case cases[] = {
        {4000, 1440, 2},  // a 12 MP photo on a full-HD screen
        {4000, 1333, 3},  {4000, 1334, 2},
        {1000, 1000, 1},  {500, 1000, 1},  // shown at its size or enlarged: nothing to average
        {0, 5, 1},        {100, 0, 1},     {-3, 5, 1},
        {1e9, 1, 64},     // at most 64: the sums stay within 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        EXPECT_EQ(BoxFactor(c.from, c.to), c.factor);
    }
}

TEST(BoxReduce, FinePatternBecomesTheGreyItLooksLike) {
    // One-pixel black and white checks: half the light of white, which is
    // sRGB code 188, not the codes' average 128.
    const int width = 8, height = 6;
    std::vector<uint8_t> in;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) in.insert(in.end(), 3, (x + y) % 2 ? 255 : 0);
    std::vector<uint8_t> out(4 * 3 * 3, 0x55);
    BoxReduce(in.data(), width, height, 3, 2, 2, out.data());
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 188));
}

TEST(BoxReduce, EvenColourKeepsEveryCode) {
    // Each code averaged with itself comes back unchanged, in every channel.
    for (int code = 0; code < 256; ++code) {
        const uint8_t pixel[3] = {static_cast<uint8_t>(code), static_cast<uint8_t>(255 - code),
                                  static_cast<uint8_t>(code / 2)};
        std::vector<uint8_t> in;
        for (int i = 0; i < 3 * 2; ++i) in.insert(in.end(), pixel, pixel + 3);
        uint8_t out[3] = {};
        BoxReduce(in.data(), 3, 2, 3, 3, 2, out);
        ASSERT_EQ(out[0], pixel[0]) << code;
        ASSERT_EQ(out[1], pixel[1]) << code;
        ASSERT_EQ(out[2], pixel[2]) << code;
    }
}

TEST(BoxReduce, BlocksStayApartAndLeftoversAreDropped) {
    // 5 x 3, one channel, by 2 x 2: two output pixels from the top two rows;
    // the fifth column and the third row are left out.
    const std::vector<uint8_t> in = {10, 10, 200, 200, 99,
                                     10, 10, 200, 200, 99,
                                     77, 77, 77,  77,  99};
    std::vector<uint8_t> out(2, 0);
    BoxReduce(in.data(), 5, 3, 1, 2, 2, out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{10, 200}));
    // By different factors across and down: a row of black and white.
    const uint8_t row[4] = {0, 255, 0, 255};
    uint8_t grey = 0;
    BoxReduce(row, 4, 1, 1, 4, 1, &grey);
    EXPECT_EQ(grey, 188);
}

}  // namespace
}  // namespace veltrane
