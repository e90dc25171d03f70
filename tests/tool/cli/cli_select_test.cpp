// Choosing entries (-e), one entry to standard output (--stdout) and several
// installers in one call, for list, test and extract.
#include <gtest/gtest.h>

#include "tool/cli/entry_selection.h"
#include "cli_fixture.h"
#include "json_listing.h"

namespace testtool {
namespace {

using testfiles::ReadBytes;

TEST(GlobMatches, Table) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.BMP", "FILE0009.bmp", true},  // letters of either case, as on Windows
        {"*.bmp", "FILE0009.BMP", true},
        {"FILE000?.*", "FILE0009.bmp", true},
        {"FILE000?.*", "FILE00010.bmp", false},
        {"*", "", true},
        {"?", "", false},
        {"a*b*c", "aXbYbZc", true},  // the last '*' takes more after a false start
        {"a*b*c", "aXbYbZ", false},
        {"*.DAT", "Sea.World.DAT", true},
        {"FILE[0-9][0-9][0-9][0-9].*", "FILE0042.wav", true},
        {"FILE[!0]*", "FILE0042.wav", false},
        {"[a-c]EA.SCR", "SEA.SCR", false},
        {"[r-t]EA.SCR", "SEA.SCR", true},  // a range of letters of either case
        {"[]x]", "]", true},               // a ']' first in a set is itself
        {"[x", "[x", true},                // a '[' without its ']' is itself
        {"M?ERESWELT.SCR", "M\xC3\x84" "ERESWELT.SCR", true},  // '?' takes one character, not a byte
        {"M[\xC3\x84\xC3\x96]ERESWELT.SCR", "M\xC3\x84" "ERESWELT.SCR", true},
        {"SEA.SCR", "SEA.SCRX", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(veltrane::GlobMatches(c.pattern, c.name), c.matches)
            << c.pattern << " against " << c.name;
}

// Which entries -e and --exclude choose, and what extract and test then do.
struct Choice {
    std::vector<std::string> selectors, excluded;
    int exitCode;
    std::vector<std::string> files;  // what extract writes, folders with a '/'
    const char* message = "";
};

class SelectTest : public ToolTest {
  public:
    void SetUp() override {
        ToolTest::SetUp();
        // The saver compresses as well as the data file: the data file's
        // stream then goes on from the saver's window, as in the installer.
        testfiles::WriteBytes(dir / "more.bmp", testfiles::TextData(900, 14));
        ToolRun run = Tool({"pack", "-q", "-o", "Sea.World.exe", "--stub", "stub.exe", "--name",
                            "Sea World", "--first-number", "9", "--compressed", "sea.scr",
                            "sea.dat", "pic.bmp", "more.bmp"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // extract writes the chosen entries, and test, given the same choice,
    // agrees on what matches and counts what it tested.
    void ExpectChoice(const Choice& c) {
        SCOPED_TRACE(testing::PrintToString(c.selectors) + " --exclude " +
                     testing::PrintToString(c.excluded));
        std::vector<std::string> choice;
        for (const std::string& s : c.selectors) choice.insert(choice.end(), {"-e", s});
        for (const std::string& s : c.excluded) choice.insert(choice.end(), {"--exclude", s});
        std::filesystem::remove_all(dir / "out");
        std::vector<std::string> args = {"extract", "-q", "-d", "out"};
        args.insert(args.end(), choice.begin(), choice.end());
        args.push_back("Sea.World.exe");
        ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        std::vector<std::string> files = c.files;
        std::sort(files.begin(), files.end());
        EXPECT_EQ(std::filesystem::exists(dir / "out") ? testfiles::ListTree(dir / "out")
                                                       : std::vector<std::string>{},
                  files);
        if (std::find(files.begin(), files.end(), dat) != files.end()) {
            EXPECT_EQ(ReadBytes(dir / "out" / dat), data);
        }

        args = {"test"};
        args.insert(args.end(), choice.begin(), choice.end());
        args.push_back("Sea.World.exe");
        run = Tool(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        const auto entries = std::count_if(c.files.begin(), c.files.end(),
                                           [](const std::string& f) { return f.back() != '/'; });
        if (c.exitCode == 0) {
            const std::string count = choice.empty()
                                          ? "OK, 4 entries"
                                          : "OK, " + std::to_string(entries) + " of 4 entries";
            EXPECT_NE(run.out.find(count), std::string::npos) << run.out;
        }
    }

    const std::string folder = "Sea.World/", dat = "Sea.World/Sea.World.DAT",
                      pic = "Sea.World/FILE0009.bmp", more = "Sea.World/FILE0010.bmp";
};

TEST_F(SelectTest, ExtractWritesTheSelectedEntries) {
    const Choice cases[] = {
        {{}, {}, 0, {"SEA.SCR", folder, dat, pic, more}},
        {{"0"}, {}, 0, {"SEA.SCR"}},
        {{"1"}, {}, 0, {folder, dat}},
        {{"2-"}, {}, 0, {folder, pic, more}},
        {{"1-2"}, {}, 0, {folder, dat, pic}},
        {{"3", "0"}, {}, 0, {"SEA.SCR", folder, more}},
        {{"*.BMP"}, {}, 0, {folder, pic, more}},
        {{"sea.world/*.dat"}, {}, 0, {folder, dat}},  // with a '/', the path below the folder
        {{"Sea.World\\FILE*"}, {}, 0, {folder, pic, more}},  // '\\' as Windows writes paths
        {{"Sea.World"}, {}, 1, {}, "no entry matches \"Sea.World\""},  // a folder is no entry
        {{"?EA.SCR", "FILE001[0-9].*"}, {}, 0, {"SEA.SCR", folder, more}},
        {{"7"}, {}, 1, {}, "no entry matches \"7\" (its entries are 0 to 3"},
        {{"*.txt", "0"}, {}, 1, {"SEA.SCR"}, "no entry matches \"*.txt\""},
    };
    for (const Choice& c : cases)
        ExpectChoice(c);
}

TEST_F(SelectTest, ExcludeLeavesOutWhatItMatches) {
    const Choice cases[] = {
        {{}, {"*.BMP"}, 0, {"SEA.SCR", folder, dat}},
        {{"*.bmp"}, {"FILE0010.*"}, 0, {folder, pic}},
        {{}, {"0", "1"}, 0, {folder, pic, more}},  // indices, as -e takes them
        {{"1-"}, {"sea.world/*.DAT"}, 0, {folder, pic, more}},
        {{"0"}, {"1-2"}, 0, {"SEA.SCR"}},  // matched, though -e chose none of them
        {{"0"}, {"0"}, 0, {}},
        {{}, {"*"}, 0, {}},
        {{}, {"*.txt", "0"}, 1, {folder, dat, pic, more}, "no entry matches --exclude \"*.txt\""},
        {{}, {"9"}, 1, {"SEA.SCR", folder, dat, pic, more},
         "no entry matches --exclude \"9\" (its entries are 0 to 3"},
        {{}, {"5-2"}, 1, {}, "entry range 5-2 ends before it starts"},
    };
    for (const Choice& c : cases)
        ExpectChoice(c);

    // --stdout takes the one entry an exclusion leaves, and refuses none.
    ToolRun run =
        Tool({"extract", "-O", "-e", "*.bmp", "--exclude", "FILE0010.bmp", "Sea.World.exe"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::vector<uint8_t>(run.out.begin(), run.out.end()), picture);
    run = Tool({"extract", "-O", "-e", "0", "--exclude", "*.SCR", "Sea.World.exe"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("--exclude left out all"), std::string::npos) << run.err;
}

TEST_F(SelectTest, StdoutWritesOneEntryAndNothingElse) {
    // The data file alone: its stream needs the saver's window before it.
    ToolRun run = Tool({"extract", "--stdout", "-e", "1", "Sea.World.exe"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(std::vector<uint8_t>(run.out.begin(), run.out.end()), data);
    run = Tool({"extract", "-O", "-e", "FILE0009.*", "Sea.World.exe"});
    EXPECT_EQ(std::vector<uint8_t>(run.out.begin(), run.out.end()), picture);

    run = Tool({"extract", "--stdout", "-e", "*.bmp", "Sea.World.exe"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("--stdout writes one entry, and 2 are selected"), std::string::npos)
        << run.err;
    EXPECT_EQ(Tool({"extract", "--stdout", "Sea.World.exe"}).exitCode, 1);
    EXPECT_EQ(testfiles::ListTree(dir.Path()),
              (std::vector<std::string>{"Sea.World.exe", "more.bmp", "pic.bmp", "sea.dat",
                                        "sea.scr", "stub.exe"}));
}

TEST_F(SelectTest, DamageBeforeASelectedEntrySaysWhyItCounts) {
    // The data file's stream cut to 2 bytes in its record: entry 2 alone is
    // selected, yet entry 1 is expanded to reach it.
    nlohmann::json installer = FirstInstaller(Tool({"list", "--json", "Sea.World.exe"}).out);
    const uint32_t payload = installer["payloadOffset"];
    std::vector<uint8_t> bytes = ReadBytes(dir / "Sea.World.exe");
    fixture::PutLe32(bytes, payload + 34 + 16 + 4, 2);
    testfiles::WriteBytes(dir / "Sea.World.exe", bytes);
    for (const char* command : {"test", "extract"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, "-q", "-e", "2", "Sea.World.exe"};
        if (std::string(command) == "extract")
            args.insert(args.begin() + 1, {"--force", "-d", "out"});
        ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("entry 1 (Sea.World/Sea.World.DAT): "), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("(not selected, but expanded on the way to the selected entries"),
                  std::string::npos)
            << run.err;
    }
}

TEST_F(SelectTest, SeveralInstallersInOneCall) {
    std::filesystem::copy_file(dir / "Sea.World.exe", dir / "Lake.exe");
    testfiles::WriteText(dir / "notes.txt", "no installer");
    std::vector<uint8_t> damaged = ReadBytes(dir / "Sea.World.exe");
    damaged.resize(damaged.size() - 10);
    testfiles::WriteBytes(dir / "Cut.exe", damaged);

    ToolRun run = Tool({"list", "Sea.World.exe", "Lake.exe"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Sea.World/Sea.World.DAT"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Lake/Lake.DAT"), std::string::npos) << run.out;

    // Each installer's files where it would put them, in one folder.
    run = Tool({"extract", "-q", "-d", "out", "-e", "0-1", "Sea.World.exe", "Lake.exe"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testfiles::ListTree(dir / "out"),
              (std::vector<std::string>{"LAKE.SCR", "Lake/", "Lake/Lake.DAT", "SEA.SCR",
                                        "Sea.World/", "Sea.World/Sea.World.DAT"}));

    // The exit status is the gravest of all; every installer is worked on.
    struct Case {
        std::vector<std::string> installers;
        int exitCode;
    };
    const Case cases[] = {
        {{"Sea.World.exe", "Lake.exe"}, 0},
        {{"notes.txt", "Lake.exe"}, 3},
        {{"Cut.exe", "notes.txt", "Lake.exe"}, 2},
        {{"Lake.exe", "notes.txt", "Cut.exe"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.installers));
        std::vector<std::string> args = {"test"};
        args.insert(args.end(), c.installers.begin(), c.installers.end());
        run = Tool(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.out.find("Lake.exe: OK, 4 entries"), std::string::npos) << run.out;
    }
    // An entry given where an installer belongs, as other tools take it.
    run = Tool({"extract", "-q", "-d", "out2", "Lake.exe", "LAKE.SCR"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("to choose entries, give them with -e: -e 'LAKE.SCR'"),
              std::string::npos)
        << run.err;
    // The hint comes only for an argument that names no file and reads as
    // a selector, never for an existing file that is no installer.
    const std::pair<const char*, bool> hints[] = {
        {"notes.txt", false}, {"missing/Lake.exe", false}, {"Missing.exe", false},
        {"3", true},          {"2-4", true},               {"*.BMP", true},
    };
    for (const auto& [argument, hinted] : hints) {
        SCOPED_TRACE(argument);
        run = Tool({"test", "Lake.exe", argument});
        EXPECT_EQ(run.err.find("to choose entries") != std::string::npos, hinted) << run.err;
    }

    // A second extraction refuses the files it finds, and says so with its own status.
    run = Tool({"extract", "-q", "-d", "out", "Lake.exe", "Sea.World.exe"});
    EXPECT_EQ(run.exitCode, 4) << run.err;
    EXPECT_EQ(ReadBytes(dir / "out/Sea.World/FILE0010.bmp"), testfiles::TextData(900, 14));
}

}  // namespace
}  // namespace testtool
