// One option grammar for every command: -q and -v with the same meaning,
// short options bundled, and the messages of a bundle that does not scan.
#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace testtool {
namespace {

TEST_F(ToolTest, QuietAndVerboseOnEveryCommand) {
    PackSea();
    testfiles::WriteText(dir / "notes.txt", "no installer");
    const std::vector<std::string> pack = {"-o", "Again.exe", "--stub", "stub.exe", "--name",
                                           "N",  "sea.scr",   "sea.dat"};
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        bool quiet;           // nothing on standard output
        const char* err;      // in standard error; "" for nothing there
    };
    auto packWith = [&](std::string flags) {
        std::vector<std::string> args = {"pack", flags};
        args.insert(args.end(), pack.begin(), pack.end());
        return args;
    };
    const Case cases[] = {
        {{"list", "-q", "Sea.World.exe"}, 0, true, ""},
        {{"list", "-qv", "Sea.World.exe"}, 0, true, ""},
        {{"test", "-qv", "Sea.World.exe"}, 0, true, ""},
        {{"extract", "-qvd", "out", "Sea.World.exe"}, 0, true, ""},
        {packWith("-qv"), 0, true, ""},
        {packWith("-v"), 0, false, ""},
        // -v says why a file is no installer, on every reading command.
        {{"list", "-qv", "notes.txt"}, 3, true, "not a Veltrane installer: "},
        {{"test", "-qv", "notes.txt"}, 3, true, "not a Veltrane installer: "},
        {{"extract", "-qv", "notes.txt"}, 3, true, "not a Veltrane installer: "},
        {{"list", "-q", "notes.txt"}, 3, true, "(-v says why)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ToolRun run = Tool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out.empty(), c.quiet) << run.out;
        if (*c.err == '\0')
            EXPECT_EQ(run.err, "");
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    // pack -v shows where each file installs.
    ToolRun verbose = Tool(packWith("-v"));
    EXPECT_NE(verbose.out.find("Again.exe installs:"), std::string::npos) << verbose.out;
    EXPECT_NE(verbose.out.find("C:\\WINDOWS\\AGAIN.SCR"), std::string::npos) << verbose.out;
}

TEST_F(ToolTest, QuietKeepsWarnings) {
    PackSea();
    ASSERT_EQ(Tool({"extract", "-q", "-d", "out", "Sea.World.exe"}).exitCode, 0);
    ToolRun run = Tool({"extract", "-q", "--skip-existing", "-d", "out", "Sea.World.exe"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("warning: Sea.World.exe: 3 existing files kept"), std::string::npos)
        << run.err;
}

TEST_F(ToolTest, BundleThatDoesNotScanSaysHowToNameTheFile) {
    PackSea();
    std::filesystem::copy_file(dir / "Sea.World.exe", dir / "-dash.exe");
    for (const char* command : {"list", "test", "extract"}) {
        SCOPED_TRACE(command);
        ToolRun run = Tool({command, "-dash.exe"});
        EXPECT_EQ(run.exitCode, 1);
        if (std::string(command) == "extract") {
            // -d takes the rest as its value: "ash.exe" is the folder, and
            // no installer is left.
            EXPECT_NE(run.err.find("no installer given"), std::string::npos) << run.err;
            continue;
        }
        EXPECT_NE(run.err.find("unknown option -d (in -dash.exe; a file whose name begins "
                               "with '-' goes after -- or as ./-dash.exe)"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(Tool({command, "-q", "./-dash.exe"}).exitCode, 0);
        EXPECT_EQ(Tool({command, "-q", "--", "-dash.exe"}).exitCode, 0);
    }
}

TEST_F(ToolTest, ListOfNonInstallersPrintsNothingOnStdout) {
    testfiles::WriteText(dir / "a.txt", "no installer");
    testfiles::WriteText(dir / "b.txt", "no installer either");
    ToolRun run = Tool({"list", "a.txt", "b.txt", "a.txt"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "");
    // Between two listings a blank line, and only there.
    PackSea();
    run = Tool({"list", "a.txt", "Sea.World.exe", "b.txt", "Sea.World.exe"});
    EXPECT_EQ(run.out.find("\n\n\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.rfind("Installer:", 0), 0u) << run.out;
    EXPECT_FALSE(run.out.ends_with("\n\n")) << run.out;
}

}  // namespace
}  // namespace testtool
