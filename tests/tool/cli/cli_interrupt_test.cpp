// `pack` and `extract` interrupted by SIGINT, SIGTERM or SIGHUP while their
// temporary file is being written: the process dies of the signal, no
// temporary file is left, and the old output stays as it was. The tool is
// held at its first write into the temporary file (block_preload.c) and
// signalled only then, so nothing depends on timing.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli_fixture.h"

extern char** environ;

namespace testtool {
namespace {

struct Interruption {
    const char* command;  // "pack" or "extract"
    int signal;
    const char* name;
};

class Interrupted : public ToolTest, public testing::WithParamInterface<Interruption> {};

#ifdef VELTRANE_BLOCK_PRELOAD
// Starts veltrane in the test folder with the blocking library loaded and
// returns once it holds inside its temporary file's first write; false when
// it ended before (then *status is its wait status).
bool StartHeld(const std::filesystem::path& cwd, const std::vector<std::string>& args,
               pid_t* pid, int* status) {
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> argv = ToolCommand(args);
    std::vector<char*> pointers = NullEnded(argv);
    std::vector<std::string> env = {std::string("LD_PRELOAD=") + VELTRANE_BLOCK_PRELOAD};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("LD_PRELOAD=", 0) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp = NullEnded(env);
    int spawned = posix_spawn(pid, VELTRANE_TOOL, &actions, nullptr, pointers.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    char byte = 0;
    // One byte once the tool holds; end of file when it ended first.
    ssize_t n = spawned == 0 ? ::read(ready[0], &byte, 1) : -1;
    ::close(ready[0]);
    if (n == 1)
        return true;
    if (spawned == 0)
        ::waitpid(*pid, status, 0);
    return false;
}

std::vector<std::string> Leftovers(const std::filesystem::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("."))
            found.push_back(name);
    }
    return found;
}

#endif

TEST_P(Interrupted, LeavesNoTemporaryFileAndTheOldOutput) {
#ifndef VELTRANE_BLOCK_PRELOAD
    GTEST_SKIP() << "no preloading in this build";
#else
    const Interruption& c = GetParam();
    PackSea();
    std::vector<uint8_t> old = testfiles::ReadBytes(dir / "Sea.World.exe");
    std::vector<std::string> args;
    std::filesystem::path kept;
    if (std::string(c.command) == "pack") {
        args = {"pack", "-q", "-o", "Sea.World.exe", "--stub", "stub.exe", "--name", "Neu",
                "sea.scr", "sea.dat"};
        kept = dir / "Sea.World.exe";
    } else {
        std::filesystem::create_directories(dir / "out");
        testfiles::WriteText(dir / "out/SEA.SCR", "mine");
        old = testfiles::ReadBytes(dir / "out/SEA.SCR");
        args = {"extract", "-q", "--overwrite", "-d", "out", "Sea.World.exe"};
        kept = dir / "out/SEA.SCR";
    }
    pid_t pid = 0;
    int status = 0;
    ASSERT_TRUE(StartHeld(dir.Path(), args, &pid, &status))
        << "ended before writing its temporary file, status " << status;
    ASSERT_EQ(::kill(pid, c.signal), 0);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>{});
    EXPECT_EQ(testfiles::ReadBytes(kept), old);
#endif
}

#ifdef VELTRANE_BLOCK_PRELOAD
// The temporary files of Sea.World.exe in `dir`.
std::vector<std::string> TemporaryOutputs(const std::filesystem::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(".Sea.World.exe.tmp-"))
            found.push_back(name);
    }
    return found;
}
#endif

// SIGKILL gives the tool no chance to remove its temporary file. The next
// pack to the same output removes it and says so, but leaves the one a pack
// still running holds.
TEST_F(ToolTest, PackRemovesTheTemporaryFileOfAKilledPackButNotOfARunningOne) {
#ifndef VELTRANE_BLOCK_PRELOAD
    GTEST_SKIP() << "no preloading in this build";
#else
    PackSea();
    std::vector<std::string> args = {"pack", "-q", "-o", "Sea.World.exe", "--stub",
                                     "stub.exe", "--name", "Neu", "sea.scr", "sea.dat"};
    // Killed, then run again.
    pid_t pid = 0;
    int status = 0;
    ASSERT_TRUE(StartHeld(dir.Path(), args, &pid, &status)) << status;
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::vector<std::string> left = TemporaryOutputs(dir.Path());
    ASSERT_EQ(left.size(), 1u);
    ToolRun again = Tool(args);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err, "veltrane: warning: removed leftover temporary file " + left[0] +
                             " of an interrupted pack\n");
    EXPECT_EQ(TemporaryOutputs(dir.Path()), std::vector<std::string>{});

    // Running (held at its first write) while another pack to the same
    // output, named another way, runs.
    ASSERT_TRUE(StartHeld(dir.Path(), args, &pid, &status)) << status;
    left = TemporaryOutputs(dir.Path());
    ASSERT_EQ(left.size(), 1u);
    args[3] = "./Sea.World.exe";
    again = Tool(args);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(TemporaryOutputs(dir.Path()), left);

    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    again = Tool(args);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err, "veltrane: warning: removed leftover temporary file ./" + left[0] +
                             " of an interrupted pack\n");
    EXPECT_EQ(TemporaryOutputs(dir.Path()), std::vector<std::string>{});
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Interrupted,
    testing::Values(Interruption{"pack", SIGINT, "pack_SIGINT"},
                    Interruption{"pack", SIGTERM, "pack_SIGTERM"},
                    Interruption{"pack", SIGHUP, "pack_SIGHUP"},
                    Interruption{"extract", SIGINT, "extract_SIGINT"},
                    Interruption{"extract", SIGTERM, "extract_SIGTERM"},
                    Interruption{"extract", SIGHUP, "extract_SIGHUP"}),
    [](const testing::TestParamInfo<Interruption>& param) { return param.param.name; });

}  // namespace
}  // namespace testtool
