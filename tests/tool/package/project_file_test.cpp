// The project file of pack.
#include "tool/package/project_file.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(ProjectFile, ReadsEveryKey) {
    auto project = ParseProjectFile(
        "# a comment\n"
        "name = Sea World  \n"
        "\n"
        "output = out/sea.exe\n"
        "stub=/abs/stub.exe\n"
        "first-number = 9\r\n"
        "compression = compressed\n"
        "level = 3\n"
        "saver = sea.scr\n"
        "data = sea.dat\n"
        "file = a.jpeg\n"
        "extension = .JPG\n"
        "file = b.bmp\n",
        "/proj");
    ASSERT_TRUE(project) << project.error;
    EXPECT_EQ(project->name, "Sea World");
    EXPECT_EQ(project->output, std::filesystem::path("/proj/out/sea.exe"));
    EXPECT_EQ(project->stub, std::filesystem::path("/abs/stub.exe"));
    EXPECT_EQ(project->firstNumber, 9);
    EXPECT_EQ(project->compression, "compressed");
    EXPECT_EQ(project->level, 3);
    EXPECT_EQ(project->saver, std::filesystem::path("/proj/sea.scr"));
    ASSERT_EQ(project->files.size(), 2u);
    EXPECT_EQ(project->files[0].extension, ".JPG");
    EXPECT_FALSE(project->files[1].extension.has_value());
}

TEST(ProjectFile, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"name Sea", "line 1: expected"},
        {"name = a\nname = b", "line 2: \"name\" given twice"},
        {"colour = red", "unknown key \"colour\""},
        {"first-number = 65536", "first-number"},
        {"first-number = -1", "first-number"},
        {"level = 0", "level"},
        {"level = 10", "level"},
        {"compression = fast", "compression"},
        {"extension = .x", "must follow a \"file\""},
        {"saver = s\ndata = d\nfile = f\nextension = .a\nextension = .b", "line 5"},
        {"saver = s\nfile = f", "need a data file"},
        {"data = d", "needs a saver"},
        {"output =", "has no value"},
        {"caption = x", "must follow a \"picture\""},
        {"picture = a.bmp\ncaption = x\ncaption = y", "line 3: \"caption\" given twice"},
        {"seconds = 0", "line 1: seconds must be a number from 1 to 3600, not \"0\""},
        {"order = random", "order must be packed or shuffled"},
        {"fit = stretch", "fit must be fit, fill or centre"},
        {"background = red", "background must be a colour #RRGGBB"},
        {"transition = blinds", "transition must be fade, cut, slide or wipe"},
        {"motion = spin", "motion must be none or pan-zoom"},
        {"saver = s\ndata = d\npicture = p.jpg", "a slide show"},
        {"seconds = 5\nsaver = s\ndata = d", "takes no \"data\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto project = ParseProjectFile(c.text, "/p");
        ASSERT_FALSE(project);
        EXPECT_NE(project.error.find(c.message), std::string::npos) << project.error;
    }
}

// A project written on Windows: CR LF line ends, '\' between folders.
TEST(ProjectFile, ReadsWindowsLineEndsAndSeparators) {
    auto project = ParseProjectFile(
        "name = \"Sea World\"\r\nsaver = sub\\veltrane-sample.scr\r\ndata = ..\\d\\sea.dat\r\n",
        "/proj");
    ASSERT_TRUE(project) << project.error;
    EXPECT_EQ(project->name, "Sea World");
    EXPECT_EQ(project->saver, std::filesystem::path("/proj/sub/veltrane-sample.scr"));
    EXPECT_EQ(project->data, std::filesystem::path("/proj/../d/sea.dat"));
}

std::string Utf16(std::u16string_view text, bool bigEndian, bool mark = true) {
    std::string bytes;
    if (mark)
        bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
}

// Notepad's "Unicode": UTF-16 with its byte-order mark, either byte order.
TEST(ProjectFile, DecodesUtf16WithItsMark) {
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        auto project = ParseProjectFile(
            Utf16(u"name = Gr\u00FC\u00DFe \U0001F30A\r\nsaver = s.scr\r\n", bigEndian), "/p");
        ASSERT_TRUE(project) << project.error;
        EXPECT_EQ(project->name, "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8C\x8A");
        EXPECT_EQ(project->saver, std::filesystem::path("/p/s.scr"));
    }
}

TEST(ProjectFile, NamesTheEncodingProblem) {
    struct Case {
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {Utf16(u"name = x\r\n", false, false), "UTF-16 without a byte-order mark"},
        {Utf16(u"name = x\r\n", true, false), "UTF-16 without a byte-order mark"},
        {Utf16(u"name = x", false) + "y", "odd number of bytes"},
        {Utf16(u"name = \xD800x", false), "lone surrogate"},
        {std::string("name = a\0b\nsaver = some-file.scr\n", 34), "zero byte (at offset 8)"},
        {"name = Gr\xFC\xDF" "e", "not valid UTF-8 (byte 0xFC)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto project = ParseProjectFile(c.bytes, "/p");
        ASSERT_FALSE(project);
        EXPECT_NE(project.error.find(c.message), std::string::npos) << project.error;
    }
}

TEST(ProjectFile, ReadsASlideShow) {
    auto project = ParseProjectFile(
        "name = Urlaub\n"
        "seconds = 5\norder = shuffled\nfit = fill\nbackground = #102030\ntransition = wipe\n"
        "motion = pan-zoom\n"
        "picture = beach.jpg\ncaption = \"  Am Strand # 1\"\npicture = harbour.png\n",
        "/p");
    ASSERT_TRUE(project) << project.error;
    EXPECT_TRUE(project->IsSlideShow());
    EXPECT_EQ(project->show.seconds, 5);
    EXPECT_EQ(project->show.order, SlideOrder::Shuffled);
    EXPECT_EQ(project->show.fit, SlideFit::Fill);
    EXPECT_EQ(project->show.background, 0x102030u);
    EXPECT_EQ(project->show.transition, SlideTransition::Wipe);
    EXPECT_EQ(project->show.motion, SlideMotion::PanZoom);
    ASSERT_EQ(project->pictures.size(), 2u);
    EXPECT_EQ(project->pictures[0].path, std::filesystem::path("/p/beach.jpg"));
    EXPECT_EQ(project->pictures[0].caption, "  Am Strand # 1");
    EXPECT_FALSE(project->pictures[1].caption.has_value());
    EXPECT_FALSE(ParseProjectFile("name = x\nsaver = s.scr\n", "/p")->IsSlideShow());
}

// What the Studio saves, pack reads back as the same project.
TEST(ProjectFile, WrittenProjectsReadBackEqual) {
    const std::filesystem::path folder = "/proj";
    ProjectFile program;
    program.name = " Sea # World";
    program.output = folder / "out" / "sea.exe";
    program.stub = "/opt/veltrane/stub.exe";
    program.firstNumber = 9;
    program.compression = "stored";
    program.level = 3;
    program.saver = folder / "sea.scr";
    program.data = folder / "../shared/sea.dat";
    program.files = {{folder / "a b.jpeg", ".JPG"}, {folder / "#b.bmp", std::nullopt}};
    ProjectFile show;
    show.name = "Urlaub";
    show.show.seconds = 5;
    show.show.background = 0xA0B0C0;
    show.show.fit = SlideFit::Centre;
    show.show.motion = SlideMotion::PanZoom;
    show.pictures = {{folder / "beach.jpg", "Am \"Strand\""}, {folder / "x.png", std::nullopt}};
    for (const ProjectFile& project : {program, show, ProjectFile{}}) {
        auto text = WriteProjectFile(project, folder);
        ASSERT_TRUE(text) << text.error;
        SCOPED_TRACE(*text);
        auto back = ParseProjectFile(*text, folder);
        ASSERT_TRUE(back) << back.error;
        EXPECT_TRUE(*back == project);
    }
    auto text = WriteProjectFile(program, folder);
    EXPECT_NE(text->find("\nsaver = sea.scr\n"), std::string::npos);
    EXPECT_NE(text->find("\nname = \" Sea # World\"\n"), std::string::npos);
}

TEST(ProjectFile, WriterRefusesWhatCannotReadBack) {
    struct Case {
        ProjectFile project;
        const char* message;
    };
    ProjectFile quote, lineBreak, empty, noData, mixed;
    quote.name = " \"quoted\" ";
    lineBreak.pictures = {{"/p/a.jpg", "two\nlines"}};
    empty.name = "";
    noData.saver = "/p/s.scr";
    noData.files = {{"/p/f.bmp", std::nullopt}};
    mixed.saver = "/p/s.scr";
    mixed.data = "/p/d.dat";
    mixed.pictures = {{"/p/a.jpg", std::nullopt}};
    const Case cases[] = {
        {quote, "name \" \"quoted\" \" needs quotes"},
        {lineBreak, "caption \"two\nlines\" holds a line break"},
        {empty, "name \"\" is empty"},
        {noData, "numbered files need a data file"},
        {mixed, "a slide show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto text = WriteProjectFile(c.project, "/p");
        ASSERT_FALSE(text);
        EXPECT_NE(text.error.find(c.message), std::string::npos) << text.error;
    }
}

}  // namespace
}  // namespace veltrane
