// Removing armed temporary files when Ctrl-C, Ctrl-Break or the console
// closing ends the process. Windows runs a console control handler on a
// thread of its own while the others go on, so a hold is a lock that the
// handler takes too: the handler waits for a hold to end, removes what is
// armed, and keeps the lock, so that nothing is created or renamed after it;
// the default handler then ends the process (exit status 0xC000013A).
#include "tool/hostos/interrupt_cleanup.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "tool/hostos/armed_files.h"
#include "tool/hostos/file_names.h"
#include "tool/hostos/folder.h"
#include "tool/hostos/long_path_win32.h"

namespace veltrane {
namespace {

struct Target {
    wchar_t path[4096] = {};
};
ArmedFiles<Target> armedFiles;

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
    armedFiles.ForEachArmed([](const Target& target) { ::DeleteFileW(target.path); });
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
    if (path.size() >= sizeof Target::path / sizeof(wchar_t))
        return false;
    InstallHandler();
    slot_ = armedFiles.Arm([&](Target& target) {
        std::memcpy(target.path, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    });
    return slot_ >= 0;
}

void RemoveOnInterrupt::Disarm() {
    armedFiles.Disarm(slot_);
}

}  // namespace veltrane
