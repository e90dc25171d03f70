// Temporary files that must not outlive an interrupted run: while armed, a
// file is removed when SIGINT, SIGTERM or SIGHUP ends the process, which then
// dies of that signal as it would have without us (exit status 128 + N for
// the shell). A signal the process was started with ignored (nohup) stays
// ignored. On Windows the same holds for Ctrl-C, Ctrl-Break and the console
// closing (SetConsoleCtrlHandler); the process then ends as their default
// handler ends it. Folder::CreateTemporary arms its files through this.
#pragma once

#include <string>

namespace veltrane {

class Folder;

// Holds SIGINT, SIGTERM and SIGHUP back while it lives, so that creating a
// file and arming its removal (or renaming it into place and disarming)
// happen as one step; a signal that arrives meanwhile is delivered at the end.
// Holds may nest within a thread.
class InterruptsHeld {
  public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// One armed file: removed by the signal handler while armed. Arm it under
// InterruptsHeld right after creating the file.
class RemoveOnInterrupt {
  public:
    RemoveOnInterrupt() = default;
    ~RemoveOnInterrupt() { Disarm(); }
    RemoveOnInterrupt(RemoveOnInterrupt&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
    RemoveOnInterrupt& operator=(RemoveOnInterrupt&&) = delete;
    RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
    RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;

    // Arms the removal of `name` in `folder`, which must stay open while
    // armed. Returns false when the name is too long or too many files are
    // armed at once; the file is then removed on the ordinary paths only.
    bool Arm(const Folder& folder, const std::string& name);
    // The file was renamed into place or removed: no longer the handler's.
    void Disarm();
    // Takes over what `other` armed (disarming this first).
    void Take(RemoveOnInterrupt& other) {
        Disarm();
        slot_ = other.slot_;
        other.slot_ = -1;
    }

  private:
    int slot_ = -1;
};

}  // namespace veltrane
