// Removing armed temporary files when Ctrl-C, Ctrl-Break or the console
// closing ends the process. Windows runs a console control handler on a
// thread of its own while the others go on, so a hold is a lock that the
// handler takes too: the handler waits for a hold to end, removes what is
// armed, and keeps the lock, so that nothing is created or renamed after it;
// the default handler then ends the process (exit status 0xC000013A).
#include "hostos/interrupt_cleanup.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "hostos/file_names.h"
#include "hostos/folder.h"
#include "hostos/long_path_win32.h"

namespace veltrane {
namespace {

struct Slot {
    std::atomic<bool> used{false};
    std::atomic<bool> armed{false};
    wchar_t path[4096] = {};
};
constexpr int SlotCount = 16;
Slot slots[SlotCount];

// The hold: recursive within a thread, as holds may nest.
struct Hold {
    Hold() { ::InitializeCriticalSection(&section); }
    CRITICAL_SECTION section;
};
Hold& TheHold() {
    static Hold hold;
    return hold;
}

std::atomic<bool> installed{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            break;
        default:
            return FALSE;
    }
    // Never left: the process ends with this lock held.
    ::EnterCriticalSection(&TheHold().section);
    for (Slot& slot : slots)
        if (slot.armed.load())
            ::DeleteFileW(slot.path);
    return FALSE;
}

void InstallHandler() {
    if (installed.exchange(true))
        return;
    TheHold();
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace

InterruptsHeld::InterruptsHeld() {
    ::EnterCriticalSection(&TheHold().section);
}

InterruptsHeld::~InterruptsHeld() {
    ::LeaveCriticalSection(&TheHold().section);
}

bool RemoveOnInterrupt::Arm(const Folder& folder, const std::string& name) {
    Disarm();
    const std::wstring path = Win32Path(folder.Path() / PathFromUtf8(name));
    if (path.size() >= sizeof slots[0].path / sizeof(wchar_t))
        return false;
    InstallHandler();
    for (int i = 0; i < SlotCount; ++i) {
        bool expected = false;
        if (!slots[i].used.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(slots[i].path, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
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
