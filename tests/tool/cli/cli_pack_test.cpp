// `veltrane pack` and the global options, run as a program.
#include <gtest/gtest.h>

#include <sstream>

#include "cli_fixture.h"
#include "json_listing.h"
#include "tool/package/number_range.h"

namespace testtool {
namespace {

using testfiles::ReadBytes;

TEST_F(ToolTest, HelpAndVersion) {
    for (auto args : std::vector<std::vector<std::string>>{{"--help"},
                                                           {"-h"},
                                                           {"pack", "--help"},
                                                           {"list", "-h"},
                                                           {"test", "--help"},
                                                           {"extract", "--help"}}) {
        ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, 0) << args[0];
        EXPECT_NE(run.out.find("Usage: veltrane"), std::string::npos);
    }
    ToolRun version = Tool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("veltrane ", 0), 0u);
    EXPECT_NE(version.out.find("Licence: zlib"), std::string::npos) << version.out;

    // pack's help states the ranges the tool checks.
    const std::string packHelp = Tool({"pack", "--help"}).out;
    for (veltrane::NumberRange range : {veltrane::FirstNumberRange, veltrane::SlideSecondsRange,
                                        veltrane::LevelRange})
        EXPECT_NE(packHelp.find(std::to_string(range.low) + "-" + std::to_string(range.high)),
                  std::string::npos)
            << range.low << "-" << range.high;

    // "help COMMAND" is the command's help; the general help lists every
    // command; no help line runs past 80 columns.
    const std::string general = Tool({"help"}).out;
    for (const char* command : {"pack", "list", "test", "extract"}) {
        SCOPED_TRACE(command);
        ToolRun help = Tool({"help", command});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out, Tool({command, "--help"}).out);
        EXPECT_NE(general.find(std::string("\n  ") + command + " "), std::string::npos) << general;
        std::istringstream lines(help.out + general);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST_F(ToolTest, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<std::string> ok = {"-o", "x.exe", "--stub", "stub.exe", "--name", "N"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"pack"};
        args.insert(args.end(), ok.begin(), ok.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const Case cases[] = {
        {{}, "Usage"},
        {{"frobnicate"}, "unknown command"},
        {{"help", "frobnicate"}, "unknown command"},
        {{"list"}, "no installer"},
        {{"extract", "-e", "3-1", "a"}, "ends before it starts"},
        {{"test", "-e", "", "a"}, "empty entry selector"},
        {{"extract", "--stdout", "-e", "0", "a", "b"}, "one entry of one installer"},
        {{"extract", "--stdout", "-d", "out", "a"}, "do not go with it"},
        {{"test", "--bogus", "a"}, "unknown option --bogus"},
        {{"extract", "-d"}, "needs a value"},
        {{"list", "--json=yes", "a"}, "takes no value"},
        {{"pack", "--stub", "stub.exe", "--name", "N", "sea.scr"}, "no output"},
        {{"pack", "-o", "x.exe", "--stub", "stub.exe", "sea.scr"}, "no display name"},
        {with({}), "no saver file"},
        {with({"--name", "M", "sea.scr"}), "given twice"},
        {{"pack", "-o", "x.exe", "--stub", "stub.exe", "--name", std::string(33, 'n'), "sea.scr"},
         "33 bytes long"},
        {{"pack", "-o", "x.exe", "--stub", "stub.exe", "--name", "snow \xE2\x98\x83", "sea.scr"},
         "Windows-1252"},
        {{"pack", "-o", "x.exe", "--stub", "stub.exe", "--name", "", "sea.scr"}, "empty"},
        {{"pack", "-o", "x.exe", "--stub", "stub.exe", "--name", "  \xC2\xA0 ", "sea.scr"},
         "display name is only blanks"},
        {{"pack", "-o", "-", "--stub", "stub.exe", "--name", "N", "sea.scr"},
         "not to standard output"},
        {with({"--first-number", "65536", "sea.scr"}), "--first-number"},
        {with({"--first-number", "x", "sea.scr"}), "--first-number"},
        {with({"--level", "0", "sea.scr"}), "--level"},
        {with({"--level", "10", "sea.scr"}), "--level"},
        {with({"--stored", "--compressed", "sea.scr"}), "exclude"},
        // The slide show's options belong to --slideshow.
        {with({"--seconds", "5", "sea.scr"}), "option --seconds needs --slideshow"},
        {with({"--caption", "Am Strand", "sea.scr"}), "option --caption needs --slideshow"},
        {with({"--saver", "x.scr", "sea.scr"}), "option --saver needs --slideshow"},
        {with({"--ext", ".A", "sea.scr"}), "numbered files"},
        {with({"sea.scr", "sea.dat", "pic.bmp", "--ext", ".A"}), "before the file"},
        {with({"sea.scr", "sea.dat", "--ext", ".JPEG", "pic.bmp"}), "longer than 4"},
        {with({"sea.scr", "sea.dat", "--ext", "./", "pic.bmp"}), "cannot end a Windows file name"},
        {with({"sea.scr", "sea.dat", "--ext", "..", "pic.bmp"}), "cannot end a Windows file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ToolRun run = Tool(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "x.exe"));
        // A command's usage error says where its options are explained.
        const std::string& command = c.args.empty() ? "" : c.args[0];
        if (command == "pack" || command == "list" || command == "test" || command == "extract") {
            EXPECT_NE(run.err.find("Try 'veltrane " + command + " --help'."), std::string::npos)
                << run.err;
        }
    }
}

TEST_F(ToolTest, ExtensionFromTheFileNameMustFit) {
    testfiles::WriteText(dir / "photo.jpeg", "jpeg");
    ToolRun run = Tool({"pack", "-o", "x.exe", "--stub", "stub.exe", "--name", "N", "sea.scr",
                        "sea.dat", "photo.jpeg"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("photo.jpeg"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--ext"), std::string::npos) << run.err;
    run = Tool({"pack", "-q", "-o", "x.exe", "--stub", "stub.exe", "--name", "N", "sea.scr",
                "sea.dat", "--ext", ".JPG", "photo.jpeg"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ToolRun list = Tool({"list", "x.exe"});
    EXPECT_NE(list.out.find("x/FILE0000.JPG"), std::string::npos) << list.out;
}

TEST_F(ToolTest, InputErrorsNameTheFile) {
    testfiles::WriteBytes(dir / "empty.dat", {});
    std::filesystem::create_directory(dir / "folder.dat");
    // Sparse inputs that add up past 2^31 bytes, never read.
    testfiles::WriteText(dir / "big.scr", "MZ");
    std::filesystem::resize_file(dir / "big.scr", uint64_t{1} << 30);
    testfiles::WriteText(dir / "big.dat", "data");
    std::filesystem::resize_file(dir / "big.dat", (uint64_t{1} << 30) + 1);
    struct Case {
        std::vector<std::string> files;
        std::string stub;
        const char* message;
    };
    const Case cases[] = {
        {{"sea.scr", "empty.dat"}, "stub.exe", "empty.dat: empty file"},
        {{"sea.scr", "folder.dat"}, "stub.exe", "folder.dat: not a regular file"},
        // A project file is read as the inputs are.
        {{"--project", "missing.vproj"}, "stub.exe", "missing.vproj: cannot open: "},
        {{"-p", "folder.dat"}, "stub.exe", "folder.dat: not a regular file"},
        {{"nothing.scr"}, "stub.exe", "nothing.scr: cannot open"},
        {{"sea.scr"}, "sea.dat", "sea.dat: not a usable stub"},
        {{"sea.scr"}, "absent.exe", "absent.exe: cannot open"},
        {{"big.scr", "big.dat"}, "stub.exe", "an installer holds less than 2^31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"pack", "-o", "x.exe", "--stub", c.stub, "--name", "N"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "x.exe"));
        // A dry run fails where packing does, with the same words.
        args.insert(args.begin() + 1, "--dry-run");
        ToolRun dry = Tool(args);
        EXPECT_EQ(dry.exitCode, 2);
        EXPECT_EQ(dry.err, run.err);
        EXPECT_EQ(dry.out.find("would install"), std::string::npos) << dry.out;
    }
}

TEST_F(ToolTest, DefaultStubLiesBesideTheTool) {
    // The test build may or may not hold a stub beside veltrane; either way
    // the message of a missing one names that place.
    std::filesystem::path beside =
        std::filesystem::path(VELTRANE_TOOL).parent_path() / "veltrane-stub.exe";
    if (std::filesystem::exists(beside))
        GTEST_SKIP() << "a stub lies beside the tool";
    ToolRun run = Tool({"pack", "-o", "x.exe", "--name", "N", "sea.scr"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(beside.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--stub"), std::string::npos) << run.err;
}

TEST_F(ToolTest, PackReportsAndRoundTrips) {
    ToolRun run = Tool({"pack", "-o", "Sea.World.exe", "--stub", "stub.exe", "--name", "Sea World",
                        "--first-number", "9", "sea.scr", "sea.dat", "pic.bmp"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("3 entries"), std::string::npos) << run.out;
    run = Tool({"pack", "-o", "One.exe", "--stub", "stub.exe", "--name", "One", "sea.scr"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("One.exe: 1 entry ("), std::string::npos) << run.out;
    ToolRun extract = Tool({"extract", "-q", "-d", "out", "Sea.World.exe"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(extract.out, "");
    EXPECT_EQ(ReadBytes(dir / "out/SEA.SCR"), saver);
    EXPECT_EQ(ReadBytes(dir / "out/Sea.World/Sea.World.DAT"), data);
    EXPECT_EQ(ReadBytes(dir / "out/Sea.World/FILE0009.bmp"), picture);
}

TEST_F(ToolTest, CompressionOptionsAndLevels) {
    auto methods = [&](std::vector<std::string> options) {
        std::vector<std::string> args = {"pack",   "-q",       "-o",     "x.exe",
                                         "--stub", "stub.exe", "--name", "N"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"sea.scr", "sea.dat", "pic.bmp"});
        ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ToolRun test = Tool({"test", "-q", "x.exe"});
        EXPECT_EQ(test.exitCode, 0) << test.err;
        ToolRun list = Tool({"list", "--json", "x.exe"});
        std::string out;
        const nlohmann::json installer = FirstInstaller(list.out);
        for (const auto& entry : installer["entries"])
            out += entry["method"].get<std::string>()[0];
        return out;  // 's' or 'c' per entry
    };
    EXPECT_EQ(methods({"--stored"}), "sss");
    EXPECT_EQ(methods({"--compressed"}), "ccc");
    for (const char* level : {"1", "5", "9"}) {
        SCOPED_TRACE(level);
        // Text shrinks, noise does not.
        EXPECT_EQ(methods({"--level", level}), "ccs");
    }
}

TEST_F(ToolTest, ProjectFileWithCommandLineOverrides) {
    testfiles::WriteText(dir / "sea.vproj",
                         "name = From Project\n"
                         "output = proj.exe\n"
                         "stub = stub.exe\n"
                         "first-number = 41\n"
                         "compression = stored\n"
                         "saver = sea.scr\n"
                         "data = sea.dat\n"
                         "file = pic.bmp\n"
                         "extension = .PIC\n");
    ToolRun run = Tool({"pack", "-q", "--project", "sea.vproj"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ToolRun list = Tool({"list", "--json", "proj.exe"});
    EXPECT_EQ(FirstInstaller(list.out)["displayName"], "From Project") << list.out;
    EXPECT_NE(list.out.find("proj/FILE0041.PIC"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("compressed"), std::string::npos);

    run = Tool({"pack", "-q", "-p", "sea.vproj", "--name", "Override", "-o", "other.exe"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    list = Tool({"list", "--json", "other.exe"});
    EXPECT_EQ(FirstInstaller(list.out)["displayName"], "Override") << list.out;
    EXPECT_NE(list.out.find("\"firstFileNumber\": 41"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("other/FILE0041.PIC"), std::string::npos) << list.out;
}

TEST_F(ToolTest, DoubleDashEndsOptions) {
    testfiles::WriteText(dir / "-odd.scr", "MZodd");
    ToolRun run = Tool(
        {"pack", "-q", "-o", "odd.exe", "--stub", "stub.exe", "--name", "N", "--", "-odd.scr"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ToolRun extract = Tool({"extract", "-q", "-d", "out", "--", "odd.exe"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(ReadBytes(dir / "out/ODD.SCR"), (std::vector<uint8_t>{'M', 'Z', 'o', 'd', 'd'}));
}

}  // namespace
}  // namespace testtool

namespace testtool {
namespace {

struct PackCheck {
    const char* what;
    std::vector<std::string> files;  // after the options; made in the folder as named
    const char* output;
    const char* message;  // part of what pack says
    bool error;           // refused without --force; else a warning
};

const PackCheck PackChecks[] = {
    {"a saver that is no Windows program", {"text.scr", "sea.dat"}, "Sea.exe",
     "text.scr: not a Windows program", true},
    {"a program as the data file", {"sea.scr", "prog.scr"}, "Sea.exe",
     "prog.scr: a Windows program given as the data file", false},
    {"an extension without its dot", {"sea.scr", "sea.dat", "--ext", "BMP", "pic.bmp"}, "Sea.exe",
     "has no dot, so the file is installed as FILE0000BMP", false},
    {"a reserved installer name", {"sea.scr", "sea.dat"}, "con.exe",
     "which Windows cannot create (the reserved device name CON)", true},
    {"a console device as the installer name", {"sea.scr", "sea.dat"}, "CONIN$.exe",
     "which Windows cannot create (the reserved device name CONIN$)", true},
    {"a character Windows forbids in the installer name", {"sea.scr", "sea.dat"}, "Sea:World.exe",
     "SEA:WORLD.SCR, which Windows cannot create (the character ':'", true},
    {"a name that is not Windows-1252", {"sea.scr"}, "\xCE\x98\xCE\xAC.exe",
     "which Windows-1252 cannot represent", true},
    {"a target path past 259 characters", {"sea.scr", "sea.dat"},
     "Sea.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.exe",
     "passes 259 characters", true},
    {"two entries on one file", {"sea.scr", "sea.dat", "--ext", ".DAT", "pic.bmp"}, "FILE0000.exe",
     "the same file on Windows as", false},
};

class PackCheckTest : public ToolTest, public testing::WithParamInterface<PackCheck> {};

TEST_P(PackCheckTest, WarnsOrRefusesBeforeWriting) {
    const PackCheck& c = GetParam();
    testfiles::WriteText(dir / "text.scr", "plain text, not a program");
    testfiles::WriteText(dir / "prog.scr", "MZ a program");
    std::vector<std::string> args = {"pack", "-q", "-o", c.output, "--stub", "stub.exe",
                                     "--name", "N"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    ToolRun run = Tool(args);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.exitCode, c.error ? 2 : 0) << run.err;
    EXPECT_EQ(std::filesystem::exists(dir / c.output), !c.error);
    if (c.error) {
        // --force packs all the same, with the finding as a warning.
        args.insert(args.begin() + 1, "--force");
        ToolRun forced = Tool(args);
        EXPECT_EQ(forced.exitCode, 0) << forced.err;
        EXPECT_NE(forced.err.find("warning: "), std::string::npos) << forced.err;
    }
    // --dry-run checks the same and writes nothing.
    std::filesystem::remove(dir / c.output);
    args.insert(args.begin() + 1, "--dry-run");
    ToolRun dry = Tool(args);
    EXPECT_NE(dry.err.find(c.message), std::string::npos) << dry.err;
    EXPECT_FALSE(std::filesystem::exists(dir / c.output));
}

INSTANTIATE_TEST_SUITE_P(Findings, PackCheckTest, testing::ValuesIn(PackChecks),
                         [](const testing::TestParamInfo<PackCheck>& param) {
                             std::string name;
                             for (const char* p = param.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(ToolTest, DryRunShowsWhatGoesWhere) {
    ToolRun run = Tool({"pack", "--dry-run", "-o", "Sea.World.exe", "--stub", "stub.exe", "--name",
                        "N", "--first-number", "9", "sea.scr", "sea.dat", "pic.bmp"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char* expected :
         {"C:\\WINDOWS\\SEA.SCR", "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sea.World\\Sea.World.DAT",
          "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sea.World\\FILE0009.bmp"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "Sea.World.exe"));
    // -q: a check alone, its exit status the answer.
    run = Tool({"pack", "-n", "-q", "-o", "Sea.World.exe", "--stub", "stub.exe", "--name", "N",
                "sea.scr", "sea.dat"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
}

TEST_F(ToolTest, WarningsAsErrorsFailBeforeWriting) {
    testfiles::WriteText(dir / "prog.scr", "MZ a program");
    testfiles::WriteText(dir / "text.scr", "plain text, not a program");
    testfiles::WriteText(dir / "warned.vproj", "name = P\nstub = stub.exe\nsaver = sea.scr\n"
                                               "data = prog.scr\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* warning;  // nullptr: none
    };
    const std::vector<std::string> named = {"--stub", "stub.exe", "--name", "N"};
    auto with = [&](std::vector<std::string> args, bool withName = true) {
        std::vector<std::string> all = {"pack", "-q", "-o", "Sea.exe"};
        if (withName)
            all.insert(all.end(), named.begin(), named.end());
        all.insert(all.end(), args.begin(), args.end());
        return all;
    };
    const Case cases[] = {
        {"no warning", with({"-W", "sea.scr", "sea.dat"}), 0, nullptr},
        {"a warning", with({"-W", "sea.scr", "prog.scr"}), 2,
         "warning: prog.scr: a Windows program given as the data file"},
        {"a warning, long option", with({"--warnings-as-errors", "sea.scr", "prog.scr"}), 2,
         "warning: prog.scr"},
        {"a refusal --force made a warning", with({"-W", "--force", "text.scr", "sea.dat"}), 2,
         "warning: text.scr: not a Windows program"},
        {"a dry run", with({"-nW", "sea.scr", "prog.scr"}), 2, "warning: prog.scr"},
        {"a project", with({"-W", "-p", "warned.vproj"}, false), 2, "warning: prog.scr"},
        {"without -W", with({"sea.scr", "prog.scr"}), 0, "warning: prog.scr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::WriteText(dir / "Sea.exe", "the last build");
        ToolRun run = Tool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // The warnings are printed all the same, then the refusal.
        if (c.warning) {
            EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
        }
        const bool refused = c.exitCode != 0;
        EXPECT_EQ(run.err.find("1 warning, which --warnings-as-errors makes errors; nothing was "
                               "written") != std::string::npos,
                  refused)
            << run.err;
        const bool written = !refused && std::string(c.what) != "a dry run";
        const std::vector<uint8_t> bytes = ReadBytes(dir / "Sea.exe");
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()) == "the last build", !written);
    }
}

// pack --json prints the installer it wrote as list --json shows it, read
// back from the file, with the file's size besides.
TEST_F(ToolTest, PackJsonIsTheListingOfWhatItWrote) {
    for (const std::vector<std::string>& files :
         std::vector<std::vector<std::string>>{{"sea.scr"}, {"sea.scr", "sea.dat", "pic.bmp"}}) {
        SCOPED_TRACE(testing::PrintToString(files));
        std::vector<std::string> args = {"pack", "--json", "-v", "-o", "Sea.World.exe", "--stub",
                                         "stub.exe", "--name", "Sea World", "--first-number", "9"};
        args.insert(args.end(), files.begin(), files.end());
        ToolRun pack = Tool(args);
        ASSERT_EQ(pack.exitCode, 0) << pack.err;
        nlohmann::json packed = ParseJson(pack.out);  // nothing but the document on stdout
        ToolRun list = Tool({"list", "--json", "Sea.World.exe"});
        ASSERT_EQ(list.exitCode, 0) << list.err;
        nlohmann::json listed = ParseJson(list.out);

        EXPECT_EQ(packed["command"], "pack");
        ASSERT_EQ(packed["installers"].size(), 1u) << pack.out;
        nlohmann::json& installer = packed["installers"][0];
        EXPECT_EQ(installer["size"], std::filesystem::file_size(dir / "Sea.World.exe"));
        EXPECT_EQ(installer["checksum"]["state"], "valid");
        EXPECT_EQ(installer["entries"].size(), files.size());
        installer.erase("size");
        packed.erase("command");
        listed.erase("command");
        EXPECT_EQ(packed, listed);
    }

    // A dry run: the plan, and no installer.
    ToolRun dry = Tool({"pack", "-n", "--json", "-o", "Sea.World.exe", "--stub", "stub.exe",
                        "--name", "Sea World", "--first-number", "9", "sea.scr", "sea.dat",
                        "pic.bmp"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    std::filesystem::remove(dir / "Sea.World.exe");
    nlohmann::json plan = ParseJson(dry.out);
    EXPECT_FALSE(plan.contains("installers")) << dry.out;
    EXPECT_EQ(plan["plan"]["path"], "Sea.World.exe");
    EXPECT_EQ(plan["plan"]["displayName"], "Sea World");
    EXPECT_EQ(plan["plan"]["installedSize"], saver.size() + data.size() + picture.size());
    ASSERT_EQ(plan["plan"]["entries"].size(), 3u) << dry.out;
    const nlohmann::json& numbered = plan["plan"]["entries"][2];
    EXPECT_EQ(numbered["role"], "numbered");
    EXPECT_EQ(numbered["source"], "pic.bmp");
    EXPECT_EQ(numbered["installedSize"], picture.size());
    EXPECT_EQ(numbered["installsAs"], "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sea.World\\FILE0009.bmp");
    EXPECT_FALSE(std::filesystem::exists(dir / "Sea.World.exe"));
}

}  // namespace
}  // namespace testtool
