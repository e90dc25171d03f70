// Which files are pictures of a slide show and in which order they show.
#include "core/slideshow/picture_order.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veltrane {
namespace {

TEST(PictureOrder, NumbersOfNumberedFiles) {
    struct Case {
        const char* name;
        std::optional<uint32_t> number;
    };
    const Case cases[] = {
        {"FILE0009.JPG", 9u},
        {"file0010.png", 10u},
        {"FILE10000.BMP", 10000u},
        {"FILE4294967295.GIF", 4294967295u},
        {"FILE0000.X", 0u},
        {"FILE4294967296.GIF", std::nullopt},
        {"FILE009.JPG", std::nullopt},
        {"FILE0009", std::nullopt},
        {"FILE0009.", std::nullopt},
        {"FILE0009.JPEG", std::nullopt},
        {"FILE00a9.JPG", std::nullopt},
        {"FILE0009.J-G", std::nullopt},
        {"Sea.World.DAT", std::nullopt},
        {"PILE0009.JPG", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NumberedFileNumber(c.name), c.number);
    }
}

// Settings that name the show's pictures keep files of an earlier install
// (another number, or the same number with another extension) out of it.
TEST(PictureOrder, ShowPicturesAreTheNamedOnesWhenTheSettingsNameAny) {
    SlideShowSettings named;
    named.pictures = {{9, "JPG"}, {10, "PNG"}, {11, ".gif"}};
    const SlideShowSettings unnamed;
    const struct {
        const char* name;
        bool inNamed;
        bool inUnnamed;
    } cases[] = {
        {"FILE0009.JPG", true, true},
        {"file0009.jpg", true, true},
        {"FILE0010.PNG", true, true},
        {"FILE0011.GIF", true, true},
        {"FILE0009.PNG", false, true},
        {"FILE0010.JPG", false, true},
        {"FILE0012.JPG", false, true},
        {"FILE0008.JPG", false, true},
        {"FILE00009.JPG", true, true},
        {"Urlaub.DAT", false, false},
        {"FILE0009.JPEG", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsShowPicture(named, c.name), c.inNamed);
        EXPECT_EQ(IsShowPicture(unnamed, c.name), c.inUnnamed);
    }
}

TEST(PictureOrder, PackedKeepsTheOrder) {
    EXPECT_EQ(ShowOrder(SlideOrder::Packed, 4, 123), (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_TRUE(ShowOrder(SlideOrder::Packed, 0, 1).empty());
    EXPECT_TRUE(ShowOrder(SlideOrder::Shuffled, 0, 1).empty());
    EXPECT_EQ(ShowOrder(SlideOrder::Shuffled, 1, 1), (std::vector<size_t>{0}));
}

TEST(PictureOrder, ShuffledIsAPermutationFixedByItsSeed) {
    const size_t count = 50;
    std::vector<size_t> first = ShowOrder(SlideOrder::Shuffled, count, 42);
    EXPECT_EQ(first, ShowOrder(SlideOrder::Shuffled, count, 42));
    std::vector<size_t> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, ShowOrder(SlideOrder::Packed, count, 0));
    EXPECT_NE(first, sorted);
    EXPECT_NE(first, ShowOrder(SlideOrder::Shuffled, count, 43));
    // Pinned, so that the order of a seed cannot change silently between
    // builds or platforms.
    EXPECT_EQ(ShowOrder(SlideOrder::Shuffled, 5, 1), (std::vector<size_t>{2, 1, 4, 3, 0}));
}

// Over many seeds every picture comes first about equally often.
TEST(PictureOrder, ShuffledSpreadsEvenly) {
    const size_t count = 4;
    const int runs = 4000;
    int firsts[count] = {};
    for (int seed = 0; seed < runs; ++seed)
        ++firsts[ShowOrder(SlideOrder::Shuffled, count, static_cast<uint64_t>(seed))[0]];
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(firsts[i], runs / 4 - runs / 10);
        EXPECT_LT(firsts[i], runs / 4 + runs / 10);
    }
}

}  // namespace
}  // namespace veltrane
