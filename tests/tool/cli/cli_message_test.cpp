// Messages that name the real cause of a failure and what to do about it,
// and the listing's table for names that are not ASCII.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "cli_fixture.h"
#include "json_listing.h"

namespace testtool {
namespace {

struct MessageCase {
    const char* what;
    std::function<void(ToolTest&)> make;  // files the case needs
    std::vector<std::string> args;
    int exitCode;
    const char* message;      // part of stderr ("" when it succeeds)
    const char* wrong = "";   // a message that names the wrong cause
    bool asRootToo = true;    // false where root passes a permission check
};

class MessageTest : public ToolTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(MessageTest, NamesTheCause) {
    const MessageCase& c = GetParam();
    if (!c.asRootToo && ::geteuid() == 0)
        GTEST_SKIP() << "root passes every permission check";
    c.make(*this);
    std::vector<std::string> args = c.args;
    if (args[0] == "pack" && args[1] != "-p")
        args.insert(args.begin() + 1, {"--stub", "stub.exe"});
    ToolRun run = Tool(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    if (*c.wrong) {
        EXPECT_EQ(run.err.find(c.wrong), std::string::npos) << run.err;
    }
}

void Nothing(ToolTest&) {}

void Project(ToolTest& t, const std::string& text) {
    testfiles::WriteText(t.dir / "p.vproj", "stub = stub.exe\noutput = p.exe\n" + text);
}

void ReadOnlyFolder(ToolTest& t) {
    std::filesystem::create_directory(t.dir / "ro");
    std::filesystem::permissions(t.dir / "ro", std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_exec);
    t.PackSea();
}

const MessageCase MessageCases[] = {
    {"folder given as output", [](ToolTest& t) { std::filesystem::create_directory(t.dir / "dist"); },
     {"pack", "-o", "dist/", "--name", "N", "sea.scr"}, 1,
     "dist/: is a folder; give the installer's file name in it", "Not a directory"},
    {"existing folder as output",
     [](ToolTest& t) { std::filesystem::create_directory(t.dir / "dist"); },
     {"pack", "-o", "dist", "--name", "N", "sea.scr"}, 1, "dist: is a folder"},
    {"output in a missing folder", Nothing,
     {"pack", "-o", "missing/dir/x.exe", "--name", "N", "sea.scr"}, 1,
     "the folder missing/dir does not exist", "temporary file"},
    {"output in a read-only folder", ReadOnlyFolder,
     {"pack", "-o", "ro/x.exe", "--name", "N", "sea.scr"}, 2, "Permission denied", "", false},
    {"extract below a file", [](ToolTest& t) {
         t.PackSea();
         testfiles::WriteText(t.dir / "plain", "a file");
     },
     {"extract", "-d", "plain/out", "Sea.World.exe"}, 2,
     "plain/out: cannot create or open the folder: Not a directory", "No such file"},
    {"extract into a read-only folder", ReadOnlyFolder,
     {"extract", "-d", "ro/out", "Sea.World.exe"}, 2,
     "ro/out: cannot create or open the folder: Permission denied", "No such file", false},
    {"Windows-1252 bytes as the name", Nothing,
     {"pack", "-o", "x.exe", "--name", "Gr\xFC" "ne", "sea.scr"}, 1,
     "is not valid UTF-8 (byte 0xFC at offset 2)", "cannot represent"},
    {"a name Windows-1252 cannot hold", Nothing,
     {"pack", "-o", "x.exe", "--name", "\xCE\x98\xCE\xAC", "sea.scr"}, 1,
     "holds \"\xCE\x98\", which Windows-1252 cannot represent"},
    {"Windows-1252 bytes as an extension", Nothing,
     {"pack", "-o", "x.exe", "--name", "N", "sea.scr", "sea.dat", "--ext", ".\xE4", "pic.bmp"}, 1,
     "extension \".\\xE4\" is not valid UTF-8"},
    {"Windows-1252 bytes as the installer's name", Nothing,
     {"pack", "-o", "Gr\xFC" "n.exe", "--name", "N", "sea.scr"}, 2,
     "the installer's file name is not valid UTF-8"},
    {"byte-order mark opening a project",
     [](ToolTest& t) {
         testfiles::WriteText(t.dir / "p.vproj",
                              "\xEF\xBB\xBFname = Sea\nstub = stub.exe\noutput = p.exe\nsaver = sea.scr\n");
     },
     {"pack", "-p", "p.vproj"}, 0, "", "unknown key"},
    {"Windows-1252 bytes in a project",
     [](ToolTest& t) { Project(t, "name = Gr\xFCne\nsaver = sea.scr\n"); },
     {"pack", "-p", "p.vproj"}, 1, "p.vproj: line 3: not valid UTF-8 (byte 0xFC)",
     "cannot represent"},
    {"trailing comment in a project",
     [](ToolTest& t) { Project(t, "name = Sea   # the sea\nsaver = sea.scr\n"); },
     {"pack", "-p", "p.vproj"}, 1, "line 3: \"name\" = \"Sea   # the sea\": comments take a line"},
    {"comment after a quoted value",
     [](ToolTest& t) { Project(t, "name = \"Sea\"  # the sea\nsaver = sea.scr\n"); },
     {"pack", "-p", "p.vproj"}, 1, "line 3: text after the quoted value of \"name\""},
    {"unclosed quote",
     [](ToolTest& t) { Project(t, "name = \"Sea\nsaver = sea.scr\n"); },
     {"pack", "-p", "p.vproj"}, 1, "the quote that opens the value of \"name\" is not closed"},
    {"'#' inside a name is kept", [](ToolTest& t) { Project(t, "name = Sea#1\nsaver = sea.scr\n"); },
     {"pack", "-p", "p.vproj"}, 0, ""},
    {"files in the project and on the command line",
     [](ToolTest& t) { Project(t, "name = Sea\nsaver = sea.scr\n"); },
     {"pack", "-p", "p.vproj", "sea.scr", "sea.dat"}, 1,
     "p.vproj lists the files to pack already, and the command line gives 2 more"},
    {"files on the command line with a project of settings",
     [](ToolTest& t) { Project(t, "name = Sea\n"); },
     {"pack", "-p", "p.vproj", "sea.scr", "sea.dat"}, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Messages, MessageTest, testing::ValuesIn(MessageCases),
                         [](const testing::TestParamInfo<MessageCase>& param) {
                             std::string name;
                             for (const char* p = param.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(ToolTest, QuotedProjectValuesKeepTheirBlanks) {
    testfiles::WriteText(dir / "p.vproj", "stub = stub.exe\noutput = p.exe\nname = \" Sea  # 1\"\n"
                                          "saver = sea.scr\n");
    ASSERT_EQ(Tool({"pack", "-q", "-p", "p.vproj"}).exitCode, 0);
    ToolRun run = Tool({"list", "--json", "p.exe"});
    EXPECT_EQ(FirstInstaller(run.out)["displayName"], " Sea  # 1");
}

// The column where `word` starts on a terminal, in characters.
size_t ColumnOf(const std::string& line, const std::string& word) {
    size_t at = line.find(word);
    size_t column = 0;
    for (size_t i = 0; i < at; ++i)
        column += (static_cast<uint8_t>(line[i]) & 0xC0) != 0x80 ? 1 : 0;
    return column;
}

TEST_F(ToolTest, TableColumnsAlignForNamesThatAreNotAscii) {
    PackSea();
    // The names follow the installer's file name, which here is not ASCII,
    // and then longer than any column: the name comes last.
    std::string previous = "Sea.World.exe";
    for (std::string name : {std::string("Gr\xC3\xBC\xC3\x9F" "e.exe"),
                             std::string(60, 'L') + ".exe"}) {
        SCOPED_TRACE(name);
        std::filesystem::rename(dir / previous, dir / name);
        previous = name;
        ToolRun run = Tool({"list", name});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<size_t> columns;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);)
            for (const char* ratio : {"%  "})
                if (line.find(ratio) != std::string::npos)
                    columns.push_back(ColumnOf(line, ratio));
        ASSERT_EQ(columns.size(), 3u) << run.out;
        EXPECT_EQ(columns[0], columns[1]) << run.out;
        EXPECT_EQ(columns[1], columns[2]) << run.out;
    }
}

}  // namespace
}  // namespace testtool
