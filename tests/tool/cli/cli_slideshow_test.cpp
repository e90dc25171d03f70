// `veltrane pack --slideshow` and how list shows a slide show, run as a program.
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"
#include "json_listing.h"
#include "core/slideshow/picture_limits.h"
#include "core/slideshow/slideshow_settings.h"
#include "tests/tool/picture/picture_files.h"

namespace testtool {
namespace {

using testfiles::ReadBytes;

class SlideShowTest : public ToolTest {
  public:
    void SetUp() override {
        ToolTest::SetUp();
        // Small pictures. The JPEG carries noise in segments of its own, as
        // a camera's carries its data, enough that it cannot be made smaller.
        png = testpictures::Png(20, 15);
        jpeg = testpictures::Jpeg(8, 8);
        for (uint32_t seed : {22, 23, 24}) {
            std::vector<uint8_t> segment = {0xFF, 0xEF, 60000 >> 8, 60000 & 0xFF};
            std::vector<uint8_t> noise = testfiles::NoiseData(59998, seed);
            segment.insert(segment.end(), noise.begin(), noise.end());
            jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
        }
        gif = testpictures::Gif;
        bmp = testpictures::Bmp(40, 40);
        testfiles::WriteBytes(dir / "beach.png", png);
        testfiles::WriteBytes(dir / "sea.jpeg", jpeg);
        testfiles::WriteBytes(dir / "sun.gif", gif);
        testfiles::WriteBytes(dir / "-dunes.bmp", bmp);
    }

    std::vector<std::string> Pack(std::vector<std::string> extra) {
        std::vector<std::string> args = {"pack",   "-q",     "--slideshow", "-o",     "Urlaub.exe",
                                         "--stub", "stub.exe", "--name",    "Urlaub", "--saver",
                                         "sea.scr"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    std::vector<uint8_t> png, jpeg, gif, bmp;
};

TEST_F(SlideShowTest, PacksSaverSettingsAndPictures) {
    ToolRun run = Tool(Pack({"--first-number", "9", "--seconds", "8", "--order", "shuffled",
                             "--fit", "centre", "--background", "#102030", "--transition", "cut",
                             "--caption", "Am Strand", "beach.png", "sea.jpeg", "--caption",
                             "Gr\xC3\xBC\xC3\x9F" "e", "sun.gif", "--", "-dunes.bmp"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;

    run = Tool({"extract", "-q", "-d", "out", "Urlaub.exe"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testfiles::ListTree(dir / "out"),
              (std::vector<std::string>{"URLAUB.SCR", "Urlaub/", "Urlaub/FILE0009.PNG",
                                        "Urlaub/FILE0010.JPG", "Urlaub/FILE0011.GIF",
                                        "Urlaub/FILE0012.BMP", "Urlaub/Urlaub.DAT"}));
    EXPECT_EQ(ReadBytes(dir / "out/URLAUB.SCR"), saver);
    EXPECT_EQ(ReadBytes(dir / "out/Urlaub/FILE0009.PNG"), png);
    EXPECT_EQ(ReadBytes(dir / "out/Urlaub/FILE0010.JPG"), jpeg);
    EXPECT_EQ(ReadBytes(dir / "out/Urlaub/FILE0011.GIF"), gif);
    EXPECT_EQ(ReadBytes(dir / "out/Urlaub/FILE0012.BMP"), bmp);

    std::vector<uint8_t> dat = ReadBytes(dir / "out/Urlaub/Urlaub.DAT");
    veltrane::SlideShowRead read =
        veltrane::ParseSlideShowSettings(std::string(dat.begin(), dat.end()));
    EXPECT_TRUE(read.recognised);
    EXPECT_TRUE(read.problems.empty());
    veltrane::SlideShowSettings expected;
    expected.seconds = 8;
    expected.order = veltrane::SlideOrder::Shuffled;
    expected.fit = veltrane::SlideFit::Centre;
    expected.background = 0x102030;
    expected.transition = veltrane::SlideTransition::Cut;
    expected.pictures = {{9, "PNG"}, {10, "JPG"}, {11, "GIF"}, {12, "BMP"}};
    expected.captions = {{9, "Am Strand"}, {11, "Gr\xC3\xBC\xC3\x9F" "e"}};
    EXPECT_EQ(read.settings, expected);

    run = Tool({"list", "Urlaub.exe"});
    EXPECT_NE(run.out.find("Slide show:        8 s a picture, shuffled, centre, background "
                           "#102030, cut, 2 captions"),
              std::string::npos)
        << run.out;
    run = Tool({"list", "--json", "Urlaub.exe"});
    EXPECT_NE(run.out.find("\"slideshow\": {\"seconds\": 8, \"order\": \"shuffled\", \"fit\": "
                           "\"centre\", \"background\": \"#102030\", \"transition\": \"cut\", "
                           "\"captions\": {\"9\": \"Am Strand\", \"11\": \"Gr\xC3\xBC\xC3\x9F"
                           "e\"}}"),
              std::string::npos)
        << run.out;
    // The automatic choice stores the picture that does not compress.
    EXPECT_EQ(FirstInstaller(run.out)["entries"][3]["path"], "Urlaub/FILE0010.JPG") << run.out;
    EXPECT_EQ(FirstInstaller(run.out)["entries"][3]["method"], "stored") << run.out;
}

// A slide show from a project file (written on Windows: CR LF, '\\'),
// with or without --slideshow; the command line overrides its settings.
TEST_F(SlideShowTest, PacksASlideShowProject) {
    std::filesystem::create_directories(dir / "pics");
    testfiles::WriteBytes(dir / "pics/beach.png", png);
    const std::string text =
        "name = Urlaub\r\noutput = Urlaub.exe\r\nstub = stub.exe\r\nsaver = sea.scr\r\n"
        "seconds = 5\r\ntransition = cut\r\npicture = pics\\beach.png\r\n"
        "caption = Am Strand\r\npicture = sun.gif\r\n";
    testfiles::WriteBytes(dir / "show.txt", std::vector<uint8_t>(text.begin(), text.end()));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"pack", "-q", "-p", "show.txt"},
          std::vector<std::string>{"pack", "-q", "--slideshow", "-p", "show.txt", "--seconds", "9",
                                   "--transition", "wipe"}}) {
        ToolRun run = Tool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        run = Tool({"list", "Urlaub.exe"});
        const bool overridden = args.size() > 4;
        EXPECT_NE(run.out.find(std::string("Slide show:        ") + (overridden ? "9" : "5") +
                               " s a picture, packed, fit, background #000000, " +
                               (overridden ? "wipe" : "cut") + ", 1 caption"),
                  std::string::npos)
            << run.out;
    }
    ToolRun run = Tool({"pack", "-q", "-p", "show.txt", "sea.jpeg"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("lists the pictures already"), std::string::npos) << run.err;
}

// The later transitions and the motion reach the settings file and the
// listing.
TEST_F(SlideShowTest, PacksTransitionAndMotion) {
    ToolRun run = Tool(Pack({"--transition", "wipe", "--motion", "pan-zoom", "beach.png"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = Tool({"extract", "-q", "-d", "out", "Urlaub.exe"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<uint8_t> dat = ReadBytes(dir / "out/Urlaub/Urlaub.DAT");
    veltrane::SlideShowRead read =
        veltrane::ParseSlideShowSettings(std::string(dat.begin(), dat.end()));
    EXPECT_EQ(read.settings.transition, veltrane::SlideTransition::Wipe);
    EXPECT_EQ(read.settings.motion, veltrane::SlideMotion::PanZoom);
    run = Tool({"list", "Urlaub.exe"});
    EXPECT_NE(run.out.find("background #000000, wipe, pan and zoom"), std::string::npos)
        << run.out;
    run = Tool({"list", "--json", "Urlaub.exe"});
    EXPECT_NE(run.out.find("\"transition\": \"wipe\", \"motion\": \"pan-zoom\""),
              std::string::npos)
        << run.out;
}

TEST_F(SlideShowTest, ListShowsNoSlideShowForOtherInstallers) {
    PackSea();
    ToolRun run = Tool({"list", "Sea.World.exe"});
    EXPECT_EQ(run.out.find("Slide show"), std::string::npos);
    run = Tool({"list", "--json", "Sea.World.exe"});
    EXPECT_TRUE(FirstInstaller(run.out)["slideshow"].is_null()) << run.out;
}

TEST_F(SlideShowTest, SaysWhenACaptionIsChanged) {
    struct Case {
        std::string caption;
        const char* warning;  // nullptr: kept as given
    };
    const Case cases[] = {
        {"Am Strand", nullptr},
        {"Am\nStrand", "its line breaks became spaces"},
        {std::string(150, 'x') + "\r\n" + std::string(150, 'y'),
         "its line breaks became spaces and it was cut to 200 bytes (at most 200 fit)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        ToolRun run = Tool(Pack({"--dry-run", "--caption", c.caption, "beach.png"}));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (c.warning)
            EXPECT_NE(run.err.find(std::string("warning: beach.png: the caption is shown "
                                               "changed: ") + c.warning),
                      std::string::npos)
                << run.err;
        else
            EXPECT_EQ(run.err, "");
    }
    // -W: a changed caption fails the slide show before it is written.
    ToolRun run = Tool(Pack({"-W", "--caption", "Am\nStrand", "beach.png"}));
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("warning: beach.png: the caption is shown changed"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("1 warning, which --warnings-as-errors makes errors"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "Urlaub.exe"));
    EXPECT_EQ(Tool(Pack({"-W", "--caption", "Am Strand", "beach.png"})).exitCode, 0);
}

// --jobs, --dry-run and --force mean for a slide show what they mean for
// any installer.
TEST_F(SlideShowTest, TakesPacksOwnOptions) {
    ToolRun run = Tool(Pack({"--jobs", "1", "beach.png", "sea.jpeg"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<uint8_t> oneJob = ReadBytes(dir / "Urlaub.exe");
    run = Tool(Pack({"-j", "2", "beach.png", "sea.jpeg"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "Urlaub.exe"), oneJob);
    std::filesystem::remove(dir / "Urlaub.exe");

    std::vector<std::string> dryRun = Pack({"--dry-run", "beach.png", "sea.jpeg"});
    dryRun.erase(dryRun.begin() + 1);  // without -q, to see what it shows
    run = Tool(dryRun);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Urlaub\\FILE0001.JPG"), std::string::npos) << run.out;
    // The settings file the run makes is named for what it holds, not by
    // its temporary path.
    EXPECT_NE(run.out.find("(the slide show's settings) -> "
                           "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Urlaub\\Urlaub.DAT"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("veltrane-slideshow"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "Urlaub.exe"));

    // A saver that is no Windows program: refused, packed with --force.
    testfiles::WriteText(dir / "plain.scr", "no program");
    std::vector<std::string> plain = Pack({"beach.png"});
    plain[10] = "plain.scr";
    run = Tool(plain);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("not a Windows program"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "Urlaub.exe"));
    plain.push_back("--force");
    run = Tool(plain);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "Urlaub.exe"));
}

TEST_F(SlideShowTest, RefusesBadOptionsAndInputs) {
    testfiles::WriteText(dir / "notes.txt", "not a picture");
    std::filesystem::create_directory(dir / "album.png");
    struct Case {
        std::vector<std::string> extra;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{}, 1, "no pictures"},
        {{"--seconds", "0", "beach.png"}, 1, "--seconds must be a number from 1 to 3600"},
        {{"--seconds", "3601", "beach.png"}, 1, "--seconds"},
        {{"--seconds", "2", "--seconds", "3", "beach.png"}, 1, "--seconds given twice"},
        {{"--order", "random", "beach.png"}, 1, "--order must be packed or shuffled"},
        {{"--fit", "stretch", "beach.png"}, 1, "--fit must be fit, fill or centre"},
        {{"--background", "red", "beach.png"}, 1, "--background must be a colour"},
        {{"--transition", "dissolve", "beach.png"}, 1, "--transition must be fade, cut, slide or wipe"},
        {{"--motion", "spin", "beach.png"}, 1, "--motion must be none or pan-zoom"},
        {{"beach.png", "--caption", "late"}, 1, "--caption must come before"},
        {{"--caption", "a", "--caption", "b", "beach.png"}, 1, "--caption given twice"},
        {{"--ext", ".X", "beach.png"}, 1, "option --ext does not go with --slideshow"},
        {{"--first-number", "x", "beach.png"}, 1, "--first-number"},
        {{"--shrink", "1920", "beach.png"}, 1, "--shrink must be a screen size WIDTHxHEIGHT"},
        {{"--shrink", "0x1080", "beach.png"}, 1, "--shrink must be"},
        {{"--shrink", "1920x1080", "--shrink", "800x600", "beach.png"}, 1, "--shrink given twice"},
        {{"--quality", "0", "beach.png"}, 1, "--quality must be a number from 1 to 100"},
        {{"--quality", "101", "beach.png"}, 1, "--quality must be"},
        {{"notes.txt"}, 2, "notes.txt: not a BMP, JPEG, PNG or GIF picture"},
        {{"missing.png"}, 2, "missing.png: cannot open: "},
        {{"album.png"}, 2, "album.png: not a regular file"},
        {{"--saver", "none.scr", "beach.png"}, 2, "none.scr: the slide-show saver is not there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.extra));
        std::vector<std::string> args = Pack(c.extra);
        if (c.extra.size() > 1 && c.extra[0] == "--saver")
            args.erase(args.begin() + 9, args.begin() + 11);
        ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "Urlaub.exe"));
    }
}

// A picture the saver would not show is refused, naming why; --force packs
// it as it is.
TEST_F(SlideShowTest, RefusesPicturesTheSaverWouldNotShow) {
    testfiles::WriteBytes(dir / "cut.jpg", testpictures::Cut(jpeg, jpeg.size() - 10));
    std::vector<uint8_t> huge = png;  // its header claims 30000 x 30000
    for (size_t at : {16u, 20u}) {
        huge[at + 2] = 30000 >> 8;
        huge[at + 3] = 30000 & 0xFF;
    }
    testfiles::WriteBytes(dir / "huge.png", huge);
    struct Case {
        const char* picture;
        const char* message;
    } cases[] = {
        {"cut.jpg", "cut.jpg: the picture is cut off: the file ends before the picture does"},
        {"huge.png", "huge.png: the picture has too many pixels (30000x30000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ToolRun run = Tool(Pack({"beach.png", c.picture}));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(std::string("veltrane: ") + c.message), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("nothing was written; --force packs it all the same"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "Urlaub.exe"));

        run = Tool(Pack({"--force", "beach.png", c.picture}));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(std::string("warning: ") + c.message), std::string::npos)
            << run.err;
        run = Tool({"extract", "-q", "-d", "out", "--overwrite", "Urlaub.exe"});
        EXPECT_EQ(ReadBytes(dir / (std::string("out/Urlaub/FILE0001") +
                                   (c.picture[0] == 'c' ? ".JPG" : ".PNG"))),
                  ReadBytes(dir / c.picture));
        std::filesystem::remove(dir / "Urlaub.exe");
    }
}

// The picture's size as stored in `path`.
std::pair<int, int> PictureSize(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    int width = 0, height = 0, channels = 0;
    stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels);
    return {width, height};
}

TEST_F(SlideShowTest, ScalesAPanoramaDownToWhatTheSaverShows) {
    testfiles::WriteBytes(dir / "pano.png", testpictures::Png(veltrane::PictureSideMax + 16, 4));
    std::vector<std::string> args = Pack({"pano.png", "sea.jpeg"});
    args.erase(args.begin() + 1);  // not quiet: the notice is a warning all the same
    ToolRun run = Tool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("warning: pano.png: scaled down from 16400x4 to 16384x4 pixels (JPEG "
                           "at quality 90): the slide show shows at most 16384 pixels a side"),
              std::string::npos)
        << run.err;
    run = Tool({"extract", "-q", "-d", "out", "Urlaub.exe"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(PictureSize(dir / "out/Urlaub/FILE0000.JPG"), std::make_pair(16384, 4));
    EXPECT_EQ(ReadBytes(dir / "out/Urlaub/FILE0001.JPG"), jpeg);
}

TEST_F(SlideShowTest, ShrinksPicturesLargerThanTheScreen) {
    testfiles::WriteBytes(dir / "photo.jpg", testpictures::Jpeg(400, 300));
    testfiles::WriteBytes(dir / "tall.png", testpictures::Png(100, 400));
    std::vector<std::string> args =
        Pack({"--shrink", "200x200", "--quality", "80", "photo.jpg", "tall.png", "beach.png"});
    args.erase(args.begin() + 1);
    ToolRun run = Tool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Shrank 2 of 3 pictures to 200x200 (JPEG at quality 80"),
              std::string::npos)
        << run.out;
    run = Tool({"extract", "-q", "-d", "out", "Urlaub.exe"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(PictureSize(dir / "out/Urlaub/FILE0000.JPG"), std::make_pair(200, 150));
    EXPECT_EQ(PictureSize(dir / "out/Urlaub/FILE0001.JPG"), std::make_pair(50, 200));
    EXPECT_EQ(ReadBytes(dir / "out/Urlaub/FILE0002.PNG"), png);
    std::vector<uint8_t> dat = ReadBytes(dir / "out/Urlaub/Urlaub.DAT");
    EXPECT_EQ(veltrane::ParseSlideShowSettings(std::string(dat.begin(), dat.end())).settings.pictures,
              (std::map<uint32_t, std::string>{{0, "JPG"}, {1, "JPG"}, {2, "PNG"}}));
    // The same bytes however many threads prepare the pictures.
    std::vector<uint8_t> installer = ReadBytes(dir / "Urlaub.exe");
    run = Tool(Pack({"-j", "1", "--shrink", "200x200", "--quality", "80", "photo.jpg", "tall.png",
                     "beach.png"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "Urlaub.exe"), installer);
}

}  // namespace
}  // namespace testtool
