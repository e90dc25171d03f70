// The transitions between two frames, on frames small enough to read.
#include "core/slideshow/slide_transition.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrane {
namespace {

// Two 4 x 2 frames whose pixels say where they come from.
const std::vector<uint32_t> From = {0x000001, 0x000002, 0x000003, 0x000004,
                                    0x000011, 0x000012, 0x000013, 0x000014};
const std::vector<uint32_t> To = {0x010000, 0x020000, 0x030000, 0x040000,
                                  0x110000, 0x120000, 0x130000, 0x140000};

std::vector<uint32_t> Step(SlideTransition transition, double progress) {
    std::vector<uint32_t> out(8, 0xDEADBEEF);
    DrawTransition(transition, From.data(), To.data(), out.data(), 4, 2, progress);
    return out;
}

TEST(SlideTransition, EveryTransitionGoesFromTheOldFrameToTheNew) {
    for (SlideTransition t : {SlideTransition::Fade, SlideTransition::Cut, SlideTransition::Slide,
                              SlideTransition::Wipe}) {
        SCOPED_TRACE(SlideTransitionName(t));
        EXPECT_EQ(Step(t, 1), To);
        EXPECT_EQ(Step(t, 7), To);  // clamped
        if (t != SlideTransition::Cut) {
            EXPECT_EQ(Step(t, 0), From);
            EXPECT_EQ(Step(t, -1), From);
            EXPECT_GT(TransitionMillis(t), 0);
        }
    }
    EXPECT_EQ(TransitionMillis(SlideTransition::Cut), 0);
}

TEST(SlideTransition, HalfWay) {
    const std::vector<uint32_t> slide = {0x000003, 0x000004, 0x010000, 0x020000,
                                         0x000013, 0x000014, 0x110000, 0x120000};
    EXPECT_EQ(Step(SlideTransition::Slide, 0.5), slide);
    const std::vector<uint32_t> wipe = {0x010000, 0x020000, 0x000003, 0x000004,
                                        0x110000, 0x120000, 0x000013, 0x000014};
    EXPECT_EQ(Step(SlideTransition::Wipe, 0.5), wipe);
}

// Every channel mixes on its own, without spilling into the next, at full
// scale too.
TEST(SlideTransition, FadeMixesEachChannel) {
    const uint32_t black = 0x000000, white = 0xFFFFFF, colour = 0x80FF10;
    const struct {
        uint32_t from, to;
        int alpha;
        uint32_t expected;
    } cases[] = {
        {black, white, 128, 0x7F7F7F}, {white, black, 128, 0x7F7F7F}, {white, white, 77, white},
        {black, colour, 256, colour},  {colour, black, 0, colour},    {colour, white, 64, 0x9FFF4B},
    };
    for (const auto& c : cases) {
        uint32_t out = 0;
        MixPixels(&c.from, &c.to, &out, 1, c.alpha);
        EXPECT_EQ(out, c.expected) << std::hex << c.from << " " << c.to << " " << c.alpha;
    }
}

TEST(SlideTransition, FastestMixGivesThePlainMixsPixels) {
    // Rows long enough for the wide loops and with a few pixels after them,
    // of every value (the unused fourth byte too), at every kind of weight.
    uint32_t seed = 11;
    for (int count : {1, 4, 7, 64, 1923}) {
        std::vector<uint32_t> from(static_cast<size_t>(count)), to(from.size());
        for (uint32_t& p : from) p = seed = seed * 1664525u + 1013904223u;
        for (uint32_t& p : to) p = seed = seed * 1664525u + 1013904223u;
        for (int alpha : {0, 1, 77, 128, 255, 256}) {
            SCOPED_TRACE(testing::Message() << count << " pixels, alpha " << alpha);
            std::vector<uint32_t> fastest(from.size(), 1), plain(from.size(), 2);
            MixPixels(from.data(), to.data(), fastest.data(), count, alpha, PixelLoops::Fastest);
            MixPixels(from.data(), to.data(), plain.data(), count, alpha, PixelLoops::Plain);
            EXPECT_EQ(fastest, plain);
            for (size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(plain[i], MixPixel(from[i], to[i], static_cast<uint32_t>(alpha)));
        }
    }
}

}  // namespace
}  // namespace veltrane
