// Temporary files that must not outlive an interrupted run: while armed, a
// file is removed when SIGINT, SIGTERM or SIGHUP ends the process, which then
// dies of that signal as it would have without us (exit status 128 + N for
// the shell). A signal the process was started with ignored (nohup) stays
// ignored.
#pragma once

#include <csignal>
#include <string>

namespace veltrane::hostos {

// Holds SIGINT, SIGTERM and SIGHUP back while it lives, so that creating a
// file and arming its removal (or renaming it into place and disarming)
// happen as one step; a signal that arrives meanwhile is delivered at the end.
class InterruptsHeld {
  public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

  private:
    sigset_t previous_;
};

// One armed file: removed by the signal handler while armed. Arm it under
// InterruptsHeld right after creating the file.
class RemoveOnInterrupt {
  public:
    RemoveOnInterrupt() = default;
    ~RemoveOnInterrupt() { Disarm(); }
    RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
    RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;

    // Arms the removal of `name`, relative to the folder open as `folderFd`
    // (AT_FDCWD for the current folder, which the tool never changes).
    // Returns false when the name is too long or too many files are armed at
    // once; the file is then removed on the ordinary paths only.
    bool Arm(int folderFd, const std::string& name);
    // The file was renamed into place or removed: no longer the handler's.
    void Disarm();

  private:
    int slot_ = -1;
};

}  // namespace veltrane::hostos
