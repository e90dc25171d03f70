// No error is lost: output that cannot be written fails the command, and a
// FIFO, a device or a folder given as a file is refused before it is opened,
// with one message on every command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "cli_fixture.h"
#include "tests/tool/picture/picture_files.h"

namespace testtool {
namespace {

std::vector<std::vector<std::string>> CommandsThatPrint() {
    return {
        {"list", "Sea.World.exe"},
        {"list", "--json", "Sea.World.exe"},
        {"test", "Sea.World.exe"},
        {"test", "--json", "Sea.World.exe"},
        {"extract", "-d", "out", "--overwrite", "Sea.World.exe"},
        {"pack", "-o", "Again.exe", "--stub", "stub.exe", "--name", "N", "sea.scr"},
        {"pack", "-n", "-o", "Again.exe", "--stub", "stub.exe", "--name", "N", "sea.scr"},
        {"--help"},
        {"help", "extract"},
        {"pack", "--help"},
        {"--version"},
    };
}

TEST_F(ToolTest, OutputOnAFullDeviceFails) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    PackSea();
    for (const auto& args : CommandsThatPrint()) {
        SCOPED_TRACE(testing::PrintToString(args));
        ToolRun run = RunTool(args, dir.Path(), "/dev/full");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("veltrane: standard output: cannot write: "), std::string::npos)
            << run.err;
    }
}

TEST_F(ToolTest, FilesThatAreNoRegularFilesAreRefused) {
    PackSea();
    ASSERT_EQ(::mkfifo((dir / "f.exe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.exe");
    struct Given {
        const char* path;
        const char* kind;
    };
    const Given givens[] = {
        {"f.exe", "a FIFO"}, {"/dev/null", "a character device"}, {"folder.exe", "a folder"}};
    for (const Given& given : givens) {
        const std::string path = given.path;
        const std::string message = path + ": not a regular file (" + given.kind + ")";
        const std::vector<std::vector<std::string>> commands = {
            {"list", path},
            {"list", "--json", path},
            {"test", path},
            {"extract", "-d", "out", path},
            {"pack", "-o", "x.exe", "--stub", "stub.exe", "--name", "N", "sea.scr", path},
            {"pack", "-o", "x.exe", "--stub", path, "--name", "N", "sea.scr"},
            {"pack", "-p", path},
            {"pack", "--slideshow", "-o", "x.exe", "--stub", "stub.exe", "--saver", "sea.scr",
             "--name", "N", path},
            {"pack", "--slideshow", "-o", "x.exe", "--stub", "stub.exe", "--saver", path,
             "--name", "N", "pic.png"},
        };
        testfiles::WriteBytes(dir / "pic.png", testpictures::Png(4, 4));
        for (const auto& args : commands) {
            SCOPED_TRACE(testing::PrintToString(args));
            ToolRun run = Tool(args);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
            EXPECT_FALSE(std::filesystem::exists(dir / "x.exe"));
        }
    }
}

TEST_F(ToolTest, ExtractNeverWritesOverItsInstaller) {
    PackSea();
    // An installer named SEA.SCR installs its saver as SEA.SCR: extracted
    // into its own folder, that name is the installer itself.
    std::filesystem::copy_file(dir / "Sea.World.exe", dir / "SEA.SCR");
    const std::vector<uint8_t> installer = testfiles::ReadBytes(dir / "SEA.SCR");
    struct Case {
        const char* option;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"--overwrite", 2, "SEA.SCR: is the installer being read; not replaced"},
        {"", 4, "SEA.SCR: is the installer being read; not replaced"},
        {"--skip-existing", 0, "existing files kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        std::vector<std::string> args = {"extract", "-q", "-d", ".", "SEA.SCR"};
        if (*c.option)
            args.insert(args.begin() + 1, c.option);
        ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(testfiles::ReadBytes(dir / "SEA.SCR"), installer);
        // The other entries are written all the same.
        EXPECT_EQ(testfiles::ReadBytes(dir / "SEA/SEA.DAT"), data);
    }
    // Reached by another name: a hard link in the output folder.
    std::filesystem::create_directory(dir / "out");
    std::filesystem::create_hard_link(dir / "SEA.SCR", dir / "out/SEA.SCR");
    ToolRun run = Tool({"extract", "-q", "--overwrite", "-d", "out", "SEA.SCR"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("is the installer being read"), std::string::npos) << run.err;
    EXPECT_EQ(testfiles::ReadBytes(dir / "SEA.SCR"), installer);
}

TEST_F(ToolTest, FolderInTheWayIsSaidAtOnce) {
    PackSea();
    std::filesystem::create_directories(dir / "out/SEA.SCR");
    for (const char* overwrite : {"", "--overwrite"}) {
        SCOPED_TRACE(overwrite);
        std::vector<std::string> args = {"extract", "-q", "-d", "out", "Sea.World.exe"};
        if (*overwrite)
            args.insert(args.begin() + 1, overwrite);
        ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("SEA.SCR: is a folder; not replaced"), std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("use --overwrite"), std::string::npos) << run.err;
    }
}

// extract --stdout from an installer cut short while it is read: the pipe
// holds the entry's first bytes and nothing else.
TEST_F(ToolTest, StdoutStopsWhereTheInstallerWasCut) {
    const std::vector<uint8_t> big = testfiles::NoiseData(16 << 20, 31);
    testfiles::WriteBytes(dir / "big.dat", big);
    ToolRun packed = Tool({"pack", "-q", "--stored", "-o", "Big.exe", "--stub", "stub.exe",
                           "--name", "Big", "sea.scr", "big.dat"});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    const uintmax_t size = std::filesystem::file_size(dir / "Big.exe");

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    testfiles::TempDir capture;
    const std::string errPath = capture / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
    std::vector<std::string> argv = ToolCommand({"extract", "--stdout", "-e", "1", "Big.exe"});
    std::vector<char*> pointers = NullEnded(argv);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VELTRANE_TOOL, &actions, nullptr, pointers.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);

    // Once the first byte arrives the tool writes the entry, and the full
    // pipe holds it back long before it reaches the cut, 8 MiB on.
    std::vector<uint8_t> out(1);
    ASSERT_EQ(::read(pipeEnds[0], out.data(), 1), 1);
    std::filesystem::resize_file(dir / "Big.exe", size - (8 << 20));
    uint8_t buffer[1 << 16];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.insert(out.end(), buffer, buffer + n);
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    std::vector<uint8_t> errBytes = testfiles::ReadBytes(errPath);
    EXPECT_NE(std::string(errBytes.begin(), errBytes.end()).find("cut short"), std::string::npos);
    ASSERT_LE(out.size(), big.size() - (8 << 20));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), big.begin()));
}

}  // namespace
}  // namespace testtool
