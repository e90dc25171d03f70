// Removing armed temporary files from the handler of an interrupting signal.
#include "hostos/interrupt_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "hostos/folder.h"

namespace veltrane {
namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

// A fixed table, so the handler touches no heap: a slot's name is written
// before `armed` is set and read only while it is.
struct Slot {
    std::atomic<bool> used{false};
    std::atomic<bool> armed{false};
    int folderFd = AT_FDCWD;
    char name[4096] = {};
};
constexpr int SlotCount = 16;
Slot slots[SlotCount];

std::atomic<bool> installed{false};

void OnInterrupt(int signal) {
    for (Slot& slot : slots)
        if (slot.armed.load())
            ::unlinkat(slot.folderFd, slot.name, 0);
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
    if (name.size() >= sizeof slots[0].name)
        return false;
    InstallHandlers();
    for (int i = 0; i < SlotCount; ++i) {
        bool expected = false;
        if (!slots[i].used.compare_exchange_strong(expected, true))
            continue;
        slots[i].folderFd = folderFd;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        slots[i].armed.store(true);
        slot_ = i;
        return true;
    }
    return false;
}

void RemoveOnInterrupt::Disarm() {
    if (slot_ < 0)
        return;
    slots[slot_].armed.store(false);
    slots[slot_].used.store(false);
    slot_ = -1;
}

}  // namespace veltrane
