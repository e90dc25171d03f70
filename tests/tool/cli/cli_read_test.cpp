// list, test and extract, run as a program, over good and damaged installers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "cli_fixture.h"
#include "json_listing.h"

namespace testtool {
namespace {

using fixture::FixtureEntry;
using fixture::PutLe32;
using testfiles::ReadBytes;

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST_F(ToolTest, ListShowsEveryEntry) {
    PackSea();
    ToolRun run = Tool({"list", "Sea.World.exe"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* expected : {"Sea World", "First file number: 9", "SEA.SCR",
                                 "Sea.World/Sea.World.DAT", "Sea.World/FILE0009.bmp", "saver",
                                 "data file", "numbered file", "compressed", "stored", "50,000"}) {
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    }
    // The names follow the installer's file name.
    std::filesystem::copy_file(dir / "Sea.World.exe", dir / "other.exe");
    run = Tool({"list", "--json", "other.exe"});
    EXPECT_NE(run.out.find("\"path\": \"OTHER.SCR\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"path\": \"other/other.DAT\""), std::string::npos) << run.out;
}

TEST_F(ToolTest, TestPassesAndWritesNothing) {
    PackSea();
    auto before = testfiles::ListTree(dir.Path());
    ToolRun run = Tool({"test", "Sea.World.exe"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("OK"), std::string::npos);
    EXPECT_EQ(Tool({"test", "-q", "Sea.World.exe"}).out, "");
    EXPECT_EQ(testfiles::ListTree(dir.Path()), before);
}

struct BadInput {
    const char* what;
    // Writes bad.exe into the folder (the fixture is passed for hand-made
    // payloads and for packing).
    std::function<void(ToolTest&)> make;
    const char* fault;     // part of the message every reader prints
    bool listSees = true;  // false for faults only expansion finds
    int exitCode = 2;      // 3 for a file that is no installer
};

class BadInputTest : public ToolTest, public testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, EveryReaderNamesTheFault) {
    const BadInput& bad = GetParam();
    bad.make(*this);
    for (const char* command : {"list", "test", "extract"}) {
        SCOPED_TRACE(command);
        // -v: a file that is no installer is told apart with its reason.
        std::vector<std::string> args = {command, "-v", "bad.exe"};
        if (std::string(command) == "extract")
            args = {command, "-v", "-q", "-d", "out", "bad.exe"};
        ToolRun run = Tool(args);
        if (std::string(command) == "list" && !bad.listSees) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.exitCode, bad.exitCode) << run.out;
        EXPECT_NE(run.err.find("bad.exe"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(bad.fault), std::string::npos) << run.err;
    }
    if (bad.exitCode == 3) {
        // Scripts get JSON all the same, saying what the file is.
        ToolRun json = Tool({"list", "--json", "bad.exe"});
        EXPECT_EQ(json.exitCode, 3);
        nlohmann::json installer = FirstInstaller(json.out);
        EXPECT_EQ(installer["path"], "bad.exe");
        EXPECT_NE(installer["kind"], "installer");
        EXPECT_NE(installer["problems"].dump().find(bad.fault), std::string::npos) << json.out;
    }
}

void Pack(ToolTest& t) {
    t.PackSea();
    std::filesystem::rename(t.dir / "Sea.World.exe", t.dir / "bad.exe");
}

std::filesystem::path Bad(ToolTest& t) {
    return t.dir / "bad.exe";
}

std::vector<uint32_t> Hand(ToolTest& t, const std::vector<FixtureEntry>& entries) {
    return t.HandMade("bad.exe", entries);
}

void Patch(ToolTest& t, uint32_t at, uint32_t value) {
    std::vector<uint8_t> bytes = ReadBytes(Bad(t));
    PutLe32(bytes, at, value);
    testfiles::WriteBytes(Bad(t), bytes);
}

const BadInput BadInputs[] = {
    {"empty file", [](ToolTest& t) { testfiles::WriteBytes(Bad(t), {}); },
     "not a Veltrane installer: not an executable", true, 3},
    {"text file",
     [](ToolTest& t) { testfiles::WriteText(Bad(t), "just some text, no executable"); },
     "not a Veltrane installer: not an executable", true, 3},
    {"a stub without a payload", [](ToolTest& t) { testfiles::WriteBytes(Bad(t), t.stubImage.bytes); },
     "a stub without a payload", true, 3},
    {"another program's first resource",
     [](ToolTest& t) {
         // The resource section's first type is an icon (3), not the marker.
         fixture::PeImage image = fixture::MakePe();
         fixture::PutLe32(image.bytes, image.root + 16, 3);
         testfiles::WriteBytes(Bad(t), image.bytes);
     },
     "not a Veltrane installer: its first resource is not the installer's marker", true, 3},
    {"folder", [](ToolTest& t) { std::filesystem::create_directory(Bad(t)); },
     "not a regular file"},
    {"missing", [](ToolTest&) {}, "cannot open"},
    {"no .rsrc section",
     [](ToolTest& t) {
         testfiles::WriteBytes(Bad(t), fixture::MakePe({".text", ".data"}, 9).bytes);
     },
     "no section is named .rsrc", true, 3},
    {"empty resource directory",
     [](ToolTest& t) {
         fixture::PeImage image = fixture::MakePe();
         fixture::PutLe16(image.bytes, image.root + 12, 0);
         testfiles::WriteBytes(Bad(t), image.bytes);
     },
     "the resource tree is empty", true, 3},
    {"truncated in the data",
     [](ToolTest& t) {
         Pack(t);
         std::filesystem::resize_file(Bad(t), std::filesystem::file_size(Bad(t)) - 10);
     },
     "entry 2 (bad/FILE0009.bmp): entry data lies outside the file"},
    {"truncated in the catalogue",
     [](ToolTest& t) {
         // Records pointing into the stub's bytes, so that only the missing
         // terminator is at fault.
         auto r = Hand(t, {{Bytes("s"), 0, ""}, {Bytes("d"), 0, ""}});
         Patch(t, r[0], 0);
         Patch(t, r[1], 0);
         std::filesystem::resize_file(Bad(t), r[1] + 16 + 5);
     },
     "ends before the terminator, after 2 entries"},
    {"no entries: the first record is the terminator", [](ToolTest& t) { Hand(t, {}); },
     "catalogue: no entries"},
    {"truncated in the header",
     [](ToolTest& t) {
         Pack(t);
         std::filesystem::resize_file(Bad(t), fixture::MakePe().markerData + 20);
     },
     "payload header lies outside the file"},
    {"offset outside the file",
     [](ToolTest& t) {
         auto r = Hand(t, {{Bytes("s"), 0, ""}, {Bytes("d"), 0, ""}});
         Patch(t, r[1], 0x7FFFFF00u);
     },
     "entry 1 (bad/bad.DAT): entry data lies outside the file"},
    {"offset of 2^31",
     [](ToolTest& t) {
         auto r = Hand(t, {{Bytes("s"), 0, ""}});
         Patch(t, r[0], 0x80000000u);
     },
     "data offset is 2^31 or more"},
    {"length outside the file",
     [](ToolTest& t) {
         auto r = Hand(t, {{Bytes("s"), 0, ""}});
         Patch(t, r[0] + 4, 0xFFFFFFFFu);
     },
     "entry 0 (BAD.SCR): entry data lies outside the file"},
    {"huge expanded length",
     [](ToolTest& t) {
         auto r = Hand(t, {{Bytes("s"), 0, ""}});
         Patch(t, r[0] + 8, 0xFFFFFFF0u);
     },
     "expanded length is 2^31 or more"},
    {"stream used up before its expanded length",
     [](ToolTest& t) {
         Hand(t, {{Bytes("s"), 0, ""}, {{0x00, 0x00}, 100000, ""}});
     },
     "entry 1 (bad/bad.DAT): compressed stream is used up", false},
    {"installed sizes of 2^31",
     [](ToolTest& t) {
         Hand(t, {{{0}, 0x40000000u, ""}, {{0}, 0x40000000u, ""}});
     },
     "installed sizes reach 2^31"},
    {"terminator's expanded length tips the total",
     [](ToolTest& t) {
         auto r = Hand(t, {{Bytes("s"), 0, ""}});
         Patch(t, r[0] + 16 + 8, 0x7FFFFFFFu);
     },
     "installed sizes reach 2^31"},
    {"extension with a path separator",
     [](ToolTest& t) {
         Hand(t, {{Bytes("s"), 0, ""}, {Bytes("d"), 0, ""}, {Bytes("n"), 0, "/../"}});
     },
     "extension cannot end a Windows file name"},
    {"extension of two dots",
     [](ToolTest& t) {
         Hand(t, {{Bytes("s"), 0, ""}, {Bytes("d"), 0, ""}, {Bytes("n"), 0, ".."}});
     },
     "extension cannot end a Windows file name"},
    {"extension with a control character",
     [](ToolTest& t) {
         Hand(t, {{Bytes("s"), 0, ""}, {Bytes("d"), 0, ""}, {Bytes("n"), 0, ".\x1b"}});
     },
     "extension cannot end a Windows file name"},
    {"extension with a colon",
     [](ToolTest& t) {
         Hand(t, {{Bytes("s"), 0, ""}, {Bytes("d"), 0, ""}, {Bytes("n"), 0, "c:"}});
     },
     "extension cannot end a Windows file name"},
};

INSTANTIATE_TEST_SUITE_P(Readers, BadInputTest, testing::ValuesIn(BadInputs),
                         [](const testing::TestParamInfo<BadInput>& param) {
                             std::string name;
                             for (const char* p = param.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(ToolTest, ExtractWritesIntactEntriesBesideDamagedOnes) {
    auto records = HandMade("Part.exe", {{Bytes("saver"), 0, ""},
                                         {Bytes("data"), 0, ""},
                                         {Bytes("one"), 0, ".A"},
                                         {{0x00}, 5000, ".B"},
                                         {Bytes("three"), 0, ".C"}});
    PutLe32(handMade, records[1] + 4, 0x100000);  // data file leaves the file
    testfiles::WriteBytes(dir / "Part.exe", handMade);
    ToolRun run = Tool({"extract", "-d", "out", "Part.exe"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("entry 1 (Part/Part.DAT)"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("entry 3 (Part/FILE0010.B)"), std::string::npos) << run.err;
    EXPECT_EQ(
        testfiles::ListTree(dir / "out"),
        (std::vector<std::string>{"PART.SCR", "Part/", "Part/FILE0009.A", "Part/FILE0011.C"}));
    EXPECT_EQ(ReadBytes(dir / "out/Part/FILE0011.C"), Bytes("three"));
}

TEST_F(ToolTest, ExistingFilesFollowTheChosenPolicy) {
    struct Case {
        std::vector<std::string> options;
        int exitCode;
        bool replaced;  // SEA.SCR holds the saver afterwards, else "mine"
    };
    const Case cases[] = {
        {{}, 4, false},  // refused, reported as such, not as damage
        {{"--skip-existing"}, 0, false},
        {{"--overwrite"}, 0, true},
        {{"--overwrite", "--skip-existing"}, 1, false},
        // One policy, the old options its synonyms.
        {{"--collisions", "error"}, 4, false},
        {{"--collisions", "skip"}, 0, false},
        {{"--collisions=overwrite"}, 0, true},
        {{"--overwrite", "--collisions", "overwrite"}, 0, true},
        {{"--collisions", "rename"}, 0, false},
        {{"--overwrite", "--collisions", "skip"}, 1, false},
        {{"--collisions", "rename", "--skip-existing"}, 1, false},
        {{"--collisions", "replace"}, 1, false},
    };
    PackSea();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? std::string("default") : c.options.back());
        std::filesystem::remove_all(dir / "out");
        std::filesystem::create_directories(dir / "out");
        testfiles::WriteText(dir / "out/SEA.SCR", "mine");
        std::vector<std::string> args = {"extract", "-q", "-d", "out"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("Sea.World.exe");
        ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(ReadBytes(dir / "out/SEA.SCR"), c.replaced ? saver : Bytes("mine"));
        if (c.exitCode == 4) {
            EXPECT_NE(run.err.find("SEA.SCR: exists"), std::string::npos) << run.err;
        }
        if (c.exitCode != 1) {  // the others are written
            EXPECT_EQ(ReadBytes(dir / "out/Sea.World/Sea.World.DAT"), data);
        }
    }
    // A second extraction into the same folder refuses every file, and says
    // so with its own status.
    EXPECT_EQ(Tool({"extract", "-q", "-d", "out", "Sea.World.exe"}).exitCode, 4);
    EXPECT_EQ(Tool({"extract", "-q", "--skip-existing", "-d", "out", "Sea.World.exe"}).exitCode, 0);
}

TEST_F(ToolTest, CollisionsRenameWritesBesideWhatExists) {
    PackSea();
    std::filesystem::create_directories(dir / "out/Sea.World/FILE0009.bmp");  // a folder
    testfiles::WriteText(dir / "out/SEA.SCR", "mine");
    testfiles::WriteText(dir / "out/SEA_1.SCR", "mine too");
    ToolRun run = Tool({"extract", "--collisions", "rename", "-d", "out", "Sea.World.exe"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "out/SEA.SCR"), Bytes("mine"));
    EXPECT_EQ(ReadBytes(dir / "out/SEA_1.SCR"), Bytes("mine too"));
    EXPECT_EQ(ReadBytes(dir / "out/SEA_2.SCR"), saver);
    EXPECT_EQ(ReadBytes(dir / "out/Sea.World/Sea.World.DAT"), data);
    EXPECT_EQ(ReadBytes(dir / "out/Sea.World/FILE0009_1.bmp"), picture);
    // Each rename said on stderr; the names written on stdout.
    EXPECT_NE(run.err.find("warning: out/SEA.SCR exists; entry 0 (SEA.SCR) written as "
                           "out/SEA_2.SCR"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("out/Sea.World/FILE0009.bmp exists; entry 2 (Sea.World/FILE0009.bmp) "
                           "written as out/Sea.World/FILE0009_1.bmp"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("out/SEA_2.SCR\n"), std::string::npos) << run.out;

    // Again: every file is there, so every entry is renamed, even with -q.
    run = Tool({"extract", "-q", "--collisions", "rename", "-d", "out", "Sea.World.exe"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("written as out/Sea.World/Sea.World_1.DAT"), std::string::npos)
        << run.err;
    EXPECT_EQ(testfiles::ListTree(dir / "out"),
              (std::vector<std::string>{"SEA.SCR", "SEA_1.SCR", "SEA_2.SCR", "SEA_3.SCR",
                                        "Sea.World/", "Sea.World/FILE0009.bmp/",
                                        "Sea.World/FILE0009_1.bmp", "Sea.World/FILE0009_2.bmp",
                                        "Sea.World/Sea.World.DAT", "Sea.World/Sea.World_1.DAT"}));
    EXPECT_EQ(ReadBytes(dir / "out/SEA_3.SCR"), saver);

    // The installer itself in the way is renamed around, never replaced.
    std::filesystem::copy_file(dir / "Sea.World.exe", dir / "SEA.SCR");
    const std::vector<uint8_t> installer = ReadBytes(dir / "SEA.SCR");
    run = Tool({"extract", "-q", "--collisions", "rename", "-d", ".", "SEA.SCR"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "SEA.SCR"), installer);
    EXPECT_EQ(ReadBytes(dir / "SEA_1.SCR"), saver);
}

TEST_F(ToolTest, ExtractStaysInsideItsFolder) {
    PackSea();
    testfiles::TempDir outside;
    testfiles::WriteText(outside / "Sea.World.DAT", "keep");
    std::filesystem::create_directories(dir / "out");
    std::filesystem::create_directory_symlink(outside.Path(), dir / "out/Sea.World");
    ToolRun run = Tool({"extract", "-q", "--overwrite", "-d", "out", "Sea.World.exe"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("symbolic link"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(outside / "Sea.World.DAT"), Bytes("keep"));
    EXPECT_EQ(testfiles::ListTree(outside.Path()), (std::vector<std::string>{"Sea.World.DAT"}));
    EXPECT_EQ(ReadBytes(dir / "out/SEA.SCR"), saver);
}

TEST_F(ToolTest, InstallerNamesThatMakeNoFolder) {
    // "...exe" cut at its last dot names the folder "..": never created, the
    // data files are refused and the saver is written inside the folder.
    PackSea();
    std::filesystem::rename(dir / "Sea.World.exe", dir / "...exe");
    ToolRun run = Tool({"extract", "-q", "-d", "out", "...exe"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("cannot be a folder name"), std::string::npos) << run.err;
    EXPECT_EQ(testfiles::ListTree(dir / "out"), (std::vector<std::string>{".SCR"}));
    EXPECT_EQ(testfiles::ListTree(dir.Path()).size(), testfiles::ListTree(dir.Path()).size());
    EXPECT_FALSE(std::filesystem::exists(dir / "....DAT"));
}

TEST_F(ToolTest, NoEntriesIsAFaultForStandardOutputToo) {
    HandMade("none.exe", {});
    ToolRun run = Tool({"extract", "--stdout", "none.exe"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("none.exe: catalogue: no entries"), std::string::npos) << run.err;
}

TEST_F(ToolTest, ExtractGivesTheNamesOfTheInstallersPath) {
    // An installer without an extension in a folder whose name holds a dot:
    // the installer cuts its module path at the last '.', inside the folder
    // name, so the data folder and the data file are named "My".
    HandMade("setup", {{Bytes("s"), 0, ""}, {Bytes("d"), 0, ""}, {Bytes("n"), 0, ".X"}});
    std::filesystem::create_directory(dir / "My.Dir");
    std::filesystem::rename(dir / "setup", dir / "My.Dir/setup");
    ToolRun run = Tool({"extract", "-q", "-d", "out", "My.Dir/setup"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testfiles::ListTree(dir / "out"),
              (std::vector<std::string>{"My/", "My/FILE0009.X", "My/My.DAT", "SETUP.SCR"}));
    run = Tool({"list", "My.Dir/setup"});
    EXPECT_NE(run.out.find("My/My.DAT"), std::string::npos) << run.out;
    // pack names them as list does, and warns that the folder decides.
    run = Tool({"pack", "-n", "-o", "My.Dir/setup", "--stub", "stub.exe", "--name", "N",
                "sea.scr", "sea.dat"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\\VELTRANE\\My\\My.DAT"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("setup: the installer's name has no extension"), std::string::npos)
        << run.err;
}

TEST_F(ToolTest, ReservedAndCaseFoldedNames) {
    // Installer FILE0009.exe: its data file FILE0009.DAT and the numbered file
    // FILE0009.dat are one file on Windows, where the later entry wins.
    HandMade("FILE0009.exe",
             {{Bytes("s"), 0, ""}, {Bytes("data"), 0, ""}, {Bytes("numbered"), 0, ".dat"}});
    ToolRun run = Tool({"extract", "-q", "-d", "out", "FILE0009.exe"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("same file on Windows"), std::string::npos) << run.err;
    EXPECT_EQ(testfiles::ListTree(dir / "out"),
              (std::vector<std::string>{"FILE0009.SCR", "FILE0009/", "FILE0009/FILE0009.dat"}));

    HandMade("con.exe", {{Bytes("s"), 0, ""}, {Bytes("d"), 0, ""}});
    run = Tool({"extract", "-q", "-d", "out2", "con.exe"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("reserved device name CON"), std::string::npos) << run.err;
    EXPECT_EQ(testfiles::ListTree(dir / "out2"),
              (std::vector<std::string>{"CON.SCR", "con/", "con/con.DAT"}));
}

uint32_t Le32(const std::vector<uint8_t>& bytes, uint32_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

struct OverlapCase {
    const char* what;
    // Moves data areas of the hand-made installer (five stored entries of
    // 100 bytes, records at r); the bytes are passed for reading offsets.
    std::function<void(std::vector<uint8_t>&, const std::vector<uint32_t>& r)> move;
    std::vector<uint32_t> overlapping;  // the entries found overlapping
};

class OverlapTest : public ToolTest, public testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlapTest, IsDamageAndWrittenOnlyWhenForced) {
    const OverlapCase& c = GetParam();
    std::vector<FixtureEntry> entries;
    for (uint8_t k = 0; k < 5; ++k)
        entries.push_back({std::vector<uint8_t>(100, static_cast<uint8_t>('a' + k)), 0, ".X"});
    std::vector<uint32_t> r = HandMade("Ov.exe", entries);
    c.move(handMade, r);
    testfiles::WriteBytes(dir / "Ov.exe", handMade);

    ToolRun test = Tool({"test", "Ov.exe"});
    EXPECT_EQ(test.exitCode, c.overlapping.empty() ? 0 : 2) << test.err;
    for (uint32_t index = 0; index < 5; ++index) {
        bool listed = std::find(c.overlapping.begin(), c.overlapping.end(), index) !=
                      c.overlapping.end();
        EXPECT_EQ(test.err.find("entry " + std::to_string(index) + " (") != std::string::npos &&
                      test.err.find("overlaps") != std::string::npos,
                  listed)
            << index << "\n"
            << test.err;
    }
    ToolRun list = Tool({"list", "Ov.exe"});
    EXPECT_EQ(list.exitCode, c.overlapping.empty() ? 0 : 2) << list.err;

    ToolRun extract = Tool({"extract", "-q", "-d", "out", "Ov.exe"});
    EXPECT_EQ(extract.exitCode, c.overlapping.empty() ? 0 : 2) << extract.err;
    auto files = [](const std::filesystem::path& folder) {
        std::vector<std::string> tree = testfiles::ListTree(folder);
        return std::count_if(tree.begin(), tree.end(),
                             [](const std::string& name) { return name.back() != '/'; });
    };
    ToolRun forced = Tool({"extract", "-q", "--force", "-d", "forced", "Ov.exe"});
    EXPECT_EQ(forced.exitCode, c.overlapping.empty() ? 0 : 2) << forced.err;
    EXPECT_EQ(files(dir / "forced"), 5);
    EXPECT_EQ(files(dir / "out") + static_cast<long>(c.overlapping.size()), 5) << extract.err;
}

const OverlapCase OverlapCases[] = {
    {"sound layout", [](std::vector<uint8_t>&, const std::vector<uint32_t>&) {}, {}},
    {"areas swapped, out of order but apart",
     [](std::vector<uint8_t>& b, const std::vector<uint32_t>& r) {
         uint32_t first = Le32(b, r[1]);
         PutLe32(b, r[1], Le32(b, r[3]));
         PutLe32(b, r[3], first);
     },
     {}},
    {"two entries on one area",
     [](std::vector<uint8_t>& b, const std::vector<uint32_t>& r) { PutLe32(b, r[3], Le32(b, r[2])); },
     {2, 3}},
    {"in order, one reaching into the next",
     [](std::vector<uint8_t>& b, const std::vector<uint32_t>& r) { PutLe32(b, r[1] + 4, 101); },
     {1, 2}},
    {"a later entry inside an earlier long one",
     [](std::vector<uint8_t>& b, const std::vector<uint32_t>& r) {
         PutLe32(b, r[1] + 4, 300);  // entry 1 spans entries 2 and 3
         PutLe32(b, r[4], Le32(b, r[2]) + 50);
     },
     {1, 2, 3, 4}},
    {"every entry on the saver's area",
     [](std::vector<uint8_t>& b, const std::vector<uint32_t>& r) {
         for (size_t k = 1; k < 5; ++k) PutLe32(b, r[k], Le32(b, r[0]));
     },
     {0, 1, 2, 3, 4}},
};

INSTANTIATE_TEST_SUITE_P(Layouts, OverlapTest, testing::ValuesIn(OverlapCases),
                         [](const testing::TestParamInfo<OverlapCase>& param) {
                             std::string name;
                             for (const char* p = param.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(ToolTest, NothingFromAnInstallerReachesTheTerminalRaw) {
    // Extensions and a display name that would drive a terminal: ESC [8m
    // (hide what follows), a C1 CSI from the display name's Windows-1252 byte
    // 0x9B, and an installer file name holding an ESC itself.
    HandMade("e\x1b]0;x\x07.exe", {{Bytes("s"), 0, ""},
                                     {Bytes("d"), 0, ""},
                                     {Bytes("n"), 0, "\x1b[8m"},
                                     {Bytes("m"), 0, ".\x9b"}});
    std::vector<uint8_t> bytes = handMade;
    auto name = std::search(bytes.begin(), bytes.end(), std::begin("Hand Made"),
                            std::end("Hand Made") - 1);
    ASSERT_NE(name, bytes.end());
    name[4] = static_cast<char>(0x9B);
    testfiles::WriteBytes(dir / "e\x1b]0;x\x07.exe", bytes);
    for (std::vector<std::string> args :
         {std::vector<std::string>{"list", "e\x1b]0;x\x07.exe"},
          {"list", "--json", "e\x1b]0;x\x07.exe"},
          {"test", "e\x1b]0;x\x07.exe"},
          {"extract", "-d", "out", "e\x1b]0;x\x07.exe"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, 2);
        for (const std::string* text : {&run.out, &run.err}) {
            EXPECT_EQ(text->find('\x1b'), std::string::npos) << *text;
            EXPECT_EQ(text->find('\x07'), std::string::npos) << *text;
            EXPECT_EQ(text->find("\xC2\x9B"), std::string::npos) << *text;
        }
        EXPECT_NE((run.out + run.err).find("\\x1B"), std::string::npos) << run.out << run.err;
    }
}

TEST_F(ToolTest, ListJsonOfADamagedCatalogue) {
    auto records =
        HandMade("j.exe", {{Bytes("s"), 0, ""}, {Bytes("d"), 0, ""}, {Bytes("n"), 0, "\"\\"}});
    ToolRun run = Tool({"list", "--json", "j.exe"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.out.find("\"intact\": false"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"extension\": \"\\\"\\\\\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"problem\": \"extension cannot end a Windows file name\""),
              std::string::npos)
        << run.out;
}

}  // namespace
}  // namespace testtool
