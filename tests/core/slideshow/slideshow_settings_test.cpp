// The slide-show settings text: reading, writing and falling back to defaults.
#include "core/slideshow/slideshow_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/slideshow/picture_limits.h"

namespace veltrane {
namespace {

SlideShowSettings Everything() {
    SlideShowSettings s;
    s.seconds = 3600;
    s.order = SlideOrder::Shuffled;
    s.fit = SlideFit::Centre;
    s.background = 0xA0B1C2;
    s.transition = SlideTransition::Wipe;
    s.motion = SlideMotion::PanZoom;
    s.pictures = {{0, "JPG"}, {9, "PNG"}, {10, "B1"}, {4294967295u, "X"}};
    s.captions[0] = "Anfang";
    s.captions[9] = "Gr\xC3\xBC\xC3\x9F" "e vom Riff = # 100%";
    s.captions[4294967295u] = "";
    return s;
}

TEST(SlideShowSettings, RoundTripsEverySetting) {
    const SlideShowSettings cases[] = {SlideShowSettings{}, Everything()};
    for (const SlideShowSettings& settings : cases) {
        std::string text = WriteSlideShowSettings(settings);
        SCOPED_TRACE(text);
        SlideShowRead read = ParseSlideShowSettings(text);
        EXPECT_TRUE(read.recognised);
        EXPECT_EQ(read.version, 1);
        EXPECT_TRUE(read.problems.empty()) << read.problems.front();
        EXPECT_EQ(read.settings, settings);
    }
}

TEST(SlideShowSettings, ReadsEveryFitAndOrderAndComments) {
    SlideShowRead read = ParseSlideShowSettings(
        "veltrane-slideshow 1\r\n"
        "# comment = ignored\r\n"
        "\r\n"
        "  seconds=12  \r\n"
        "\torder = shuffled\r\n"
        "fit = fill\r\n"
        "background = #ff8000\r\n"
        "caption  12 =  Am Strand  \r\n");
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.settings.seconds, 12);
    EXPECT_EQ(read.settings.order, SlideOrder::Shuffled);
    EXPECT_EQ(read.settings.fit, SlideFit::Fill);
    EXPECT_EQ(read.settings.background, 0xFF8000u);
    EXPECT_EQ(read.settings.captions.at(12), "Am Strand");
}

// Each bad line leaves its setting at the default, keeps the good lines and
// names the line.
TEST(SlideShowSettings, BadValuesFallBackToDefaults) {
    struct Case {
        const char* line;
        const char* problem;
    };
    const Case cases[] = {
        {"seconds = 0", "bad seconds"},
        {"seconds = 3601", "bad seconds"},
        {"seconds = -5", "bad seconds"},
        {"seconds = 5s", "bad seconds"},
        {"seconds = 99999999999999999999", "bad seconds"},
        {"seconds =", "bad seconds"},
        {"order = random", "bad order"},
        {"order = Packed", "bad order"},
        {"fit = stretch", "bad fit"},
        {"fit = center", "bad fit"},
        {"background = red", "bad background"},
        {"background = #12345", "bad background"},
        {"background = #1234567", "bad background"},
        {"background = #12345g", "bad background"},
        {"transition = dissolve", "bad transition"},
        {"motion = spin", "bad motion"},
        {"caption x = hello", "bad caption number"},
        {"caption = hello", "unknown key"},
        {"caption 4294967296 = hello", "bad caption number"},
        {"picture 9 = JPEG", "bad picture 9"},
        {"picture 9 = J-G", "bad picture 9"},
        {"picture 9 =", "bad picture 9"},
        {"picture x = JPG", "bad picture number"},
        {"picture 4294967296 = JPG", "bad picture number"},
        {"colour = red", "unknown key \"colour\""},
        {"seconds 5", "expected \"key = value\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string text = std::string("veltrane-slideshow 1\nfit = centre\n") + c.line +
                           "\ntransition = cut\n";
        SlideShowRead read = ParseSlideShowSettings(text);
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_NE(read.problems[0].find("line 3: "), std::string::npos) << read.problems[0];
        EXPECT_NE(read.problems[0].find(c.problem), std::string::npos) << read.problems[0];
        SlideShowSettings expected;
        expected.fit = SlideFit::Centre;
        expected.transition = SlideTransition::Cut;
        EXPECT_EQ(read.settings, expected);
    }
}

// Only the first line decides; a UTF-8 byte-order mark before it (as
// Notepad writes one) is passed over, a second one is not.
TEST(SlideShowSettings, FirstLineDecidesWhetherItIsASettingsFile) {
    const struct {
        const char* text;
        bool settings;
    } cases[] = {
        {"", false},
        {"seconds = 9\n", false},
        {"veltrane-slideshow\nseconds = 9\n", false},
        {"veltrane-slideshow 0\nseconds = 9\n", false},
        {"veltrane-slideshow x\nseconds = 9\n", false},
        {"Veltrane-Slideshow 1\nseconds = 9\n", false},
        {"BM\x36\x00\x00\x00", false},
        {"\xEF\xBB\xBF", false},
        {"\xEF\xBB\xBF\xEF\xBB\xBFveltrane-slideshow 1\nseconds = 9\n", false},
        {"\xEF\xBBveltrane-slideshow 1\nseconds = 9\n", false},
        {"veltrane-slideshow 1\nseconds = 9\n", true},
        {"\xEF\xBB\xBFveltrane-slideshow 1\r\nseconds = 9\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LooksLikeSlideShowSettings(c.text), c.settings);
        SlideShowRead read = ParseSlideShowSettings(c.text);
        EXPECT_EQ(read.recognised, c.settings);
        if (c.settings) {
            EXPECT_EQ(read.version, 1);
            EXPECT_EQ(read.settings.seconds, 9);
            EXPECT_TRUE(read.problems.empty()) << read.problems.front();
        } else {
            EXPECT_EQ(read.settings, SlideShowSettings{});
            EXPECT_FALSE(read.problems.empty());
        }
    }
}

TEST(SlideShowSettings, LaterVersionKeepsTheKeysItKnows) {
    SlideShowRead read =
        ParseSlideShowSettings("veltrane-slideshow 2\nseconds = 7\nzoom = slow\n");
    EXPECT_TRUE(read.recognised);
    EXPECT_EQ(read.version, 2);
    EXPECT_EQ(read.settings.seconds, 7);
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_NE(read.problems[0].find("zoom"), std::string::npos);
}

TEST(SlideShowSettings, WriterKeepsCaptionsOnOneLineAndValuesInRange) {
    SlideShowSettings s;
    s.seconds = 0;
    s.captions[1] = "zwei\r\nZeilen";
    // 199 ASCII bytes and a two-byte character that would end past the limit.
    s.captions[2] = std::string(SlideShowCaptionMax - 1, 'a') + "\xC3\xA4" + "tail";
    SlideShowRead read = ParseSlideShowSettings(WriteSlideShowSettings(s));
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.settings.seconds, SlideSecondsMin);
    EXPECT_EQ(read.settings.captions.at(1), "zwei  Zeilen");
    EXPECT_EQ(read.settings.captions.at(2), std::string(SlideShowCaptionMax - 1, 'a'));
    s.seconds = SlideSecondsMax + 1;
    EXPECT_EQ(ParseSlideShowSettings(WriteSlideShowSettings(s)).settings.seconds,
              SlideSecondsMax);
}

// Extensions as the installer's catalogue gives them: with their dot, in
// any case; one that no numbered file can have is left out.
TEST(SlideShowSettings, WriterKeepsPicturesAsTheSaverMatchesThem) {
    SlideShowSettings s;
    s.pictures = {{0, ".jpg"}, {1, "Png"}, {2, ".JPEG"}, {3, ""}, {4, ".T-X"}};
    std::string text = WriteSlideShowSettings(s);
    EXPECT_NE(text.find("picture 0 = JPG\npicture 1 = PNG\n"), std::string::npos) << text;
    SlideShowRead read = ParseSlideShowSettings(text);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.settings.pictures,
              (std::map<uint32_t, std::string>{{0, "JPG"}, {1, "PNG"}}));
}

// A saver that does not know a newer value or key shows the rest as written.
TEST(SlideShowSettings, UnknownValuesAndKeysFallBack) {
    SlideShowRead read = ParseSlideShowSettings(
        "veltrane-slideshow 1\nseconds = 4\ntransition = spiral\nmotion = pan-zoom\n"
        "sparkle = yes\n");
    EXPECT_EQ(read.settings.seconds, 4);
    EXPECT_EQ(read.settings.transition, SlideTransition::Fade);
    EXPECT_EQ(read.settings.motion, SlideMotion::PanZoom);
    EXPECT_EQ(read.problems.size(), 2u);
    // Without motion the key is not written, so older savers read the file
    // without a problem.
    EXPECT_EQ(WriteSlideShowSettings(SlideShowSettings{}).find("motion"), std::string::npos);
}

std::string PictureLines(uint32_t first, uint32_t count) {
    std::string text;
    for (uint32_t n = first; n < first + count; ++n)
        text += "picture " + std::to_string(n) + " = JPG\n";
    return text;
}

// A list longer than the limit cannot be trusted to be whole: it is left
// out, so that every numbered file shows instead of none.
TEST(SlideShowSettings, ListBeyondTheLimitIsLeftOut) {
    const uint32_t limit = static_cast<uint32_t>(SlideShowPicturesMax);
    SlideShowRead within =
        ParseSlideShowSettings("veltrane-slideshow 1\n" + PictureLines(1000000, limit));
    EXPECT_TRUE(within.problems.empty());
    EXPECT_EQ(within.settings.pictures.size(), SlideShowPicturesMax);

    // 300,000 pictures not in the folder before the real one.
    SlideShowRead beyond = ParseSlideShowSettings("veltrane-slideshow 1\nseconds = 9\n" +
                                                  PictureLines(1000000, 300000) +
                                                  PictureLines(1, 1));
    EXPECT_EQ(beyond.settings.seconds, 9);
    EXPECT_TRUE(beyond.settings.pictures.empty());
    ASSERT_EQ(beyond.problems.size(), 1u);
    EXPECT_NE(beyond.problems[0].find("picture list left out"), std::string::npos);
}

std::string WriteTemporary(const std::string& text) {
    char path[] = "/tmp/slideshow-settings-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    return path;
}

// A file longer than the read limit keeps its settings but not its cut-off
// list.
TEST(SlideShowSettings, FileBeyondTheReadLimitLosesItsList) {
    std::string text = "veltrane-slideshow 1\nseconds = 9\npicture 2 = PNG\n";
    const std::string comment = "# " + std::string(1000, 'x') + "\n";
    while (text.size() <= SlideShowSettingsBytesMax) text += comment;
    text += "picture 1 = JPG\n";
    ASSERT_GT(text.size(), SlideShowSettingsBytesMax);
    std::string path = WriteTemporary(text);
    SlideShowRead read = ReadSlideShowSettings(path.c_str());
    std::remove(path.c_str());
    EXPECT_EQ(read.settings.seconds, 9);
    EXPECT_TRUE(read.settings.pictures.empty());
    ASSERT_EQ(read.problems.size(), 1u) << read.problems[0];
    EXPECT_NE(read.problems[0].find("longer than"), std::string::npos);
}

TEST(SlideShowSettings, FilesAreReadAndAMissingOneGivesDefaults) {
    char path[] = "/tmp/slideshow-settings-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string text = WriteSlideShowSettings(Everything());
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    SlideShowRead read = ReadSlideShowSettings(path);
    EXPECT_EQ(read.settings, Everything());
    std::remove(path);

    SlideShowRead missing = ReadSlideShowSettings(path);
    EXPECT_FALSE(missing.recognised);
    EXPECT_EQ(missing.settings, SlideShowSettings{});
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_NE(missing.problems[0].find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace veltrane
