// Removing armed temporary files from the handler of an interrupting signal.
#include "tool/hostos/interrupt_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "tool/hostos/armed_files.h"
#include "tool/hostos/folder.h"

namespace veltrane {
namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

struct Target {
    int folderFd = AT_FDCWD;
    char name[4096] = {};
};
ArmedFiles<Target> armedFiles;

std::atomic<bool> installed{false};

void OnInterrupt(int signal) {
    armedFiles.ForEachArmed([](const Target& target) { ::unlinkat(target.folderFd, target.name, 0); });
    // Die of the same signal: with the default action restored, the raised
    // signal waits (it is blocked in here) and ends the process as soon as
    // the handler returns.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    ::raise(signal);
}

void InstallHandlers() {
    if (installed.exchange(true))
        return;
    for (int signal : Signals) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        if (current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        for (int other : Signals) sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

sigset_t InterruptSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : Signals) sigaddset(&set, signal);
    return set;
}

}  // namespace

// The outermost hold of this thread keeps the mask it replaced.
static thread_local int holdDepth = 0;
static thread_local sigset_t maskBeforeHold;

InterruptsHeld::InterruptsHeld() {
    if (holdDepth++ == 0) {
        sigset_t set = InterruptSet();
        ::pthread_sigmask(SIG_BLOCK, &set, &maskBeforeHold);
    }
}

InterruptsHeld::~InterruptsHeld() {
    if (--holdDepth == 0)
        ::pthread_sigmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

bool RemoveOnInterrupt::Arm(const Folder& folder, const std::string& name) {
    const int folderFd = static_cast<int>(folder.Native());
    Disarm();
    if (name.size() >= sizeof Target::name)
        return false;
    InstallHandlers();
    slot_ = armedFiles.Arm([&](Target& target) {
        target.folderFd = folderFd;
        std::memcpy(target.name, name.c_str(), name.size() + 1);
    });
    return slot_ >= 0;
}

void RemoveOnInterrupt::Disarm() {
    armedFiles.Disarm(slot_);
}

}  // namespace veltrane
