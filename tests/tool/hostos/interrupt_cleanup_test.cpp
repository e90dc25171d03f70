// Armed files are removed when an interrupting signal ends the process. Each
// case runs in a child that raises the signal itself at a known point, so no
// timing is involved.
#include "tool/hostos/interrupt_cleanup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tool/hostos/folder.h"

namespace veltrane {
namespace {

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "veltrane-hostos-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        path_ = ::mkdtemp(name.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

void Touch(const std::filesystem::path& path) {
    ::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0644));
}

// Runs `body` in a child; its wait status.
int InChild(const std::function<void()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

struct Case {
    const char* what;
    int signal;
    bool ignoredAtStart;  // as under nohup
    bool disarmed;        // the file was renamed into place before the signal
};

class Interrupted : public testing::TestWithParam<Case> {};

TEST_P(Interrupted, RemovesArmedFilesAndDiesOfTheSignal) {
    const Case& c = GetParam();
    ScratchFolder folder;
    const std::filesystem::path temp = folder / ".out.tmp";
    int status = InChild([&] {
        if (c.ignoredAtStart)
            ::signal(c.signal, SIG_IGN);
        auto dir = Folder::Open(folder.Path(), false);
        ASSERT_TRUE(dir) << dir.error;
        RemoveOnInterrupt removal;
        {
            InterruptsHeld held;
            Touch(temp);
            ASSERT_TRUE(removal.Arm(*dir, ".out.tmp"));
        }
        if (c.disarmed)
            removal.Disarm();
        ::raise(c.signal);
    });
    if (c.ignoredAtStart) {
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_TRUE(std::filesystem::exists(temp));
        return;
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(std::filesystem::exists(temp), c.disarmed);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         testing::Values(Case{"SIGINT", SIGINT, false, false},
                                         Case{"SIGTERM", SIGTERM, false, false},
                                         Case{"SIGHUP", SIGHUP, false, false},
                                         Case{"disarmed", SIGTERM, false, true},
                                         Case{"SIGHUP_under_nohup", SIGHUP, true, false}),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.what; });

TEST(InterruptsHeld, DeliversTheSignalWhenReleased) {
    // A signal raised while held waits: the file is armed by then and goes.
    ScratchFolder folder;
    const std::filesystem::path temp = folder / "t";
    int status = InChild([&] {
        auto dir = Folder::Open(folder.Path(), false);
        RemoveOnInterrupt removal;
        InterruptsHeld held;
        ::raise(SIGTERM);
        Touch(temp);
        if (!dir || !removal.Arm(*dir, "t"))
            ::_exit(3);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_FALSE(std::filesystem::exists(temp));
}

}  // namespace
}  // namespace veltrane
