// Runs the built `veltrane` binary as a child process and collects its exit
// code and output, for the command-line tests.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

extern char** environ;

namespace testtool {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// veltrane's command line: the tool, then `args`.
inline std::vector<std::string> ToolCommand(const std::vector<std::string>& args) {
    std::vector<std::string> command = {VELTRANE_TOOL};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// The null-ended list of pointers into `strings` that posix_spawn takes for
// argv and envp.
inline std::vector<char*> NullEnded(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs veltrane with `args` in the folder `cwd`, stdin empty, stdout and
// stderr captured (neither is a terminal, so no progress is shown); with
// `stdoutTarget`, stdout goes to that file instead (opened for writing, as
// a shell's '>' does: /dev/full, a FIFO).
inline ToolRun RunTool(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                       const char* stdoutTarget = nullptr) {
    testfiles::TempDir capture;
    std::string outPath = capture / "out", errPath = capture / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutTarget)
        posix_spawn_file_actions_addopen(&actions, 1, stdoutTarget, O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> argv = ToolCommand(args);
    std::vector<char*> pointers = NullEnded(argv);
    ToolRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, VELTRANE_TOOL, &actions, nullptr, pointers.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    auto read = [](const std::string& path) {
        std::vector<uint8_t> bytes = testfiles::ReadBytes(path);
        return std::string(bytes.begin(), bytes.end());
    };
    if (!stdoutTarget)
        run.out = read(outPath);
    run.err = read(errPath);
    return run;
}

}  // namespace testtool
