// veltrane-uidriver: runs a program under Windows (Wine) and plays its user.
//
//   veltrane-uidriver --transcript FILE [--answers LIST] [--shots DIR]
//                     [--timeout SECONDS] [--settle MILLIS] [--linger MILLIS]
//                     [--paint MILLIS] [--also PROGRAM2] [--meanwhile COMMAND]
//                     [--kill-when PATTERN] [--process-id ID] PROGRAM
//
// Starts PROGRAM (a full path; its folder becomes the current directory, as
// when a user opens it from there), then watches for the top-level dialogs
// and message boxes of every process. A window-event hook in every process
// (veltrane-uihook.dll, beside the driver; window_hook.h) hands each dialog
// over once it is complete and waits until it is read, so a dialog that
// stands for a few milliseconds only is read all the same, however fast or
// slow the machine; a scan of the screen besides finds any window shown
// before the hook was in place. Each new one is read
// (caption, texts, buttons, icon, size and position), pictured into the
// shots folder, and, when it has buttons to press, given the next answer of
// LIST (ok, cancel, yes, no, enter, escape, close; kill ends PROGRAM at once
// instead, as a crash or a user ending the task would). Dialogs without visible
// buttons, such as a progress panel, are recorded and left alone. The run
// ends once PROGRAM has ended and every answer has been given, after
// --settle milliseconds without a new window; or when --timeout seconds have
// passed, when a window wants an answer the list does not have, when an
// answer is not taken, or when answers are left and no window has come for
// --linger milliseconds since PROGRAM ended (windows of programs it started
// may still come in that time). The transcript is written in every case.
//
// With --also, PROGRAM2 starts right after PROGRAM and the run ends only
// once both have ended; the transcript's exit code is PROGRAM's. With
// --meanwhile, COMMAND (a command line) runs to its end before the first
// answer is given, as another process of the same user would. With
// --kill-when, PROGRAM is ended at once as soon as a file matching PATTERN
// (a path whose last part may hold * and ?) exists. With --process-id,
// PROGRAM gets the process id ID (decimal), as a program started again
// after a reboot may: Wine gives process and thread ids in increasing order
// from one count in a fresh wineserver, so the driver takes the ids below ID
// with threads of its own first; a PROGRAM that got another id all the same
// (ID was passed already, or another process took it meanwhile) is ended
// before it runs, and the run is an error that names both ids.
//
// Exit status: 0 when the run completed, 1 otherwise, 2 for bad arguments.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "answers.h"
#include "screen_capture.h"
#include "transcript.h"
#include "window_hook.h"
#include "window_record.h"

namespace {

struct Options {
    std::wstring transcript;
    std::wstring shots;
    std::wstring program;
    std::wstring also;  // a second program started at the same time, or empty
    std::wstring meanwhile;  // a command run before the first answer, or empty
    std::wstring killWhen;   // a file pattern whose first match ends the program, or empty
    DWORD processId = 0;     // the process id PROGRAM must get, or 0 for any
    std::string answers;
    DWORD timeoutMillis = 180000;
    DWORD settleMillis = 2000;
    DWORD lingerMillis = 90000;
    DWORD paintMillis = 500;
};

const DWORD kPollMillis = 10;

// Dialogs read the moment they were complete, in that order. Filled by the
// sink window (SinkProc) whenever the driver handles messages (Pump).
std::vector<e2e::WindowRecord> caughtWindows;

bool IsForeignDialog(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() || GetAncestor(window, GA_PARENT) != GetDesktopWindow())
        return false;
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    return lstrcmpW(name, L"#32770") == 0;
}

// The driver's end of the window hook (window_hook.h): reads each dialog
// handed over, while the dialog's thread waits for it.
LRESULT CALLBACK SinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != VELTRANE_DIALOG_READY)
        return DefWindowProcW(window, message, wParam, lParam);
    HWND dialog = (HWND)wParam;
    if (!IsForeignDialog(dialog))
        return 0;
    for (const e2e::WindowRecord& caught : caughtWindows) {
        if (caught.handle == dialog)
            return 0;
    }
    caughtWindows.push_back(e2e::ReadWindow(dialog));
    return 0;
}

// Places the hook in every process, running in context (on the thread that
// shows the window), with the sink window that receives the dialogs.
// Returns the hook, or null with the reason in *error.
HWINEVENTHOOK WatchDialogs(std::string* error) {
    WNDCLASSW sinkClass{};
    sinkClass.lpfnWndProc = SinkProc;
    sinkClass.hInstance = GetModuleHandleW(nullptr);
    sinkClass.lpszClassName = VELTRANE_DRIVER_SINK_CLASS;
    if (!RegisterClassW(&sinkClass) ||
        !CreateWindowExW(0, VELTRANE_DRIVER_SINK_CLASS, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                         nullptr, sinkClass.hInstance, nullptr)) {
        *error = "cannot make the sink window, error " + std::to_string(GetLastError());
        return nullptr;
    }
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring hookPath(path, length);
    hookPath = hookPath.substr(0, hookPath.find_last_of(L"\\/") + 1) + L"veltrane-uihook.dll";
    HMODULE module = LoadLibraryW(hookPath.c_str());
    FARPROC procedure = module ? GetProcAddress(module, "VeltraneWindowEvent") : nullptr;
    HWINEVENTHOOK hook =
        procedure ? SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_FOCUS, module,
                                    reinterpret_cast<WINEVENTPROC>(reinterpret_cast<void*>(procedure)), 0, 0,
                                    WINEVENT_INCONTEXT | WINEVENT_SKIPOWNPROCESS)
                  : nullptr;
    if (!hook)
        *error = "cannot place the window hook " + e2e::Utf8FromWide(hookPath.c_str()) + ", error " +
                 std::to_string(GetLastError());
    return hook;
}

// Waits up to `millis` for the program to end or a window event to come,
// handing every event to its hook meanwhile.
void Pump(HANDLE program, DWORD millis) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        DWORD spent = GetTickCount() - start;
        if (spent >= millis)
            return;
        DWORD woken = MsgWaitForMultipleObjects(program ? 1 : 0, &program, FALSE, millis - spent,
                                                QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0 && program)
            return;
    }
}
const DWORD kAnswerTakenMillis = 60000;

std::string Utf8(const std::wstring& text) {
    return e2e::Utf8FromWide(text.c_str());
}

bool ParseOptions(int argc, wchar_t** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        auto value = [&](std::wstring* out) {
            if (i + 1 >= argc)
                return false;
            *out = argv[++i];
            return true;
        };
        std::wstring text;
        if (arg == L"--transcript") {
            if (!value(&options->transcript))
                return false;
        } else if (arg == L"--meanwhile") {
            if (!value(&options->meanwhile))
                return false;
        } else if (arg == L"--kill-when") {
            if (!value(&options->killWhen))
                return false;
        } else if (arg == L"--also") {
            if (!value(&options->also))
                return false;
        } else if (arg == L"--shots") {
            if (!value(&options->shots))
                return false;
        } else if (arg == L"--answers") {
            if (!value(&text))
                return false;
            options->answers = Utf8(text);
        } else if (arg == L"--timeout") {
            if (!value(&text))
                return false;
            options->timeoutMillis = (DWORD)_wtoi(text.c_str()) * 1000;
        } else if (arg == L"--settle") {
            if (!value(&text))
                return false;
            options->settleMillis = (DWORD)_wtoi(text.c_str());
        } else if (arg == L"--linger") {
            if (!value(&text))
                return false;
            options->lingerMillis = (DWORD)_wtoi(text.c_str());
        } else if (arg == L"--process-id") {
            if (!value(&text))
                return false;
            options->processId = (DWORD)_wtoi(text.c_str());
        } else if (arg == L"--paint") {
            if (!value(&text))
                return false;
            options->paintMillis = (DWORD)_wtoi(text.c_str());
        } else if (arg.size() > 1 && arg[0] == L'-') {
            return false;
        } else if (options->program.empty()) {
            options->program = arg;
        } else {
            return false;
        }
    }
    return !options->transcript.empty() && !options->program.empty();
}

struct Candidates {
    DWORD ownProcess;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM context) {
    auto* candidates = reinterpret_cast<Candidates*>(context);
    if (IsWindowVisible(window) && IsForeignDialog(window))
        candidates->found.push_back(window);
    return TRUE;
}

// The windows to look at: those caught when shown, then those on the screen.
std::vector<HWND> NewDialogs() {
    Candidates candidates{GetCurrentProcessId(), {}};
    for (const e2e::WindowRecord& caught : caughtWindows) candidates.found.push_back(caught.handle);
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&candidates));
    return candidates.found;
}

const e2e::WindowRecord* Caught(HWND window) {
    for (const e2e::WindowRecord& caught : caughtWindows) {
        if (caught.handle == window)
            return &caught;
    }
    return nullptr;
}

bool Seen(const e2e::Transcript& transcript, HWND window) {
    for (const e2e::SeenWindow& seen : transcript.windows) {
        if (seen.record.handle == window)
            return true;
    }
    return false;
}

// Pictures the window and finds the kind of its icon from the same picture.
void Picture(const Options& options, e2e::SeenWindow* seen, int number) {
    e2e::ScreenPixels pixels;
    if (!e2e::CaptureScreen(seen->record.rect, &pixels))
        return;
    const e2e::ControlRecord* icon = e2e::IconControl(seen->record);
    seen->icon =
        icon ? e2e::ClassifyIcon(pixels, seen->record.rect, POINT{icon->rect.left, icon->rect.top})
             : "none";
    if (options.shots.empty())
        return;
    wchar_t name[32];
    swprintf(name, 32, L"%02d.bmp", number);
    std::wstring path = options.shots + L"\\" + name;
    if (e2e::SaveBmp(pixels, path))
        seen->screenshot = Utf8(name);
}

bool WaitGone(HANDLE program, HWND window, DWORD millis) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < millis) {
        if (!IsWindow(window) || !IsWindowVisible(window))
            return true;
        Pump(program, kPollMillis);
    }
    return false;
}

// Runs `commandLine` to its end while the first window waits for its
// answer: what another process of the user does meanwhile. False when it
// cannot be started.
bool RunMeanwhile(const std::wstring& commandLine) {
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Ends `program` at once, as a crash would, and waits until it is gone.
void Kill(HANDLE program) {
    TerminateProcess(program, 255);
    WaitForSingleObject(program, INFINITE);
}

bool Exists(const std::wstring& pattern) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

// Watches, answers and records until the run ends; returns the result word.
std::string Drive(const Options& options, HANDLE program, DWORD programId, HANDLE also,
                  e2e::Transcript* transcript) {
    size_t nextAnswer = 0;
    DWORD start = GetTickCount();
    DWORD quietSince = 0;
    bool killed = false;
    for (;;) {
        if (GetTickCount() - start > options.timeoutMillis)
            return "timeout";
        if (!killed && !options.killWhen.empty() && Exists(options.killWhen)) {
            Kill(program);
            killed = true;
        }
        bool ended = WaitForSingleObject(program, 0) == WAIT_OBJECT_0 &&
                     (!also || WaitForSingleObject(also, 0) == WAIT_OBJECT_0);
        if (ended && !transcript->exitCode) {
            DWORD code = 0;
            GetExitCodeProcess(program, &code);
            transcript->exitCode = code;
            quietSince = GetTickCount();
        }
        bool newWindow = false;
        for (HWND window : NewDialogs()) {
            if (Seen(*transcript, window))
                continue;
            e2e::SeenWindow seen;
            const e2e::WindowRecord* caught = Caught(window);
            if (!IsWindow(window) || !IsWindowVisible(window)) {
                // Shown and gone again before this loop came round: what was
                // read when it was shown is what the user saw. A window that
                // wanted an answer cannot have gone without one.
                if (!caught || !e2e::VisibleButtons(*caught).empty())
                    continue;
                newWindow = true;
                seen.record = *caught;
                seen.ownProgram = seen.record.processId == programId;
                seen.centred = e2e::IsCentred(seen.record);
                seen.icon = "none";
                transcript->windows.push_back(std::move(seen));
                continue;
            }
            newWindow = true;
            seen.record = e2e::ReadWindow(window);
            bool wantsAnswer = !e2e::VisibleButtons(seen.record).empty();
            if (wantsAnswer) {
                // Give the window time to paint itself, then read it again: only
                // its picture is new, but a late text change would show too.
                Pump(nullptr, options.paintMillis);
                seen.record = e2e::ReadWindow(window);
            }
            // A window that went away while it was read may have lost its
            // controls first: a partial record would show texts the user
            // never missed, so it is left out.
            if (!IsWindow(window) || !IsWindowVisible(window))
                continue;
            seen.ownProgram = seen.record.processId == programId;
            seen.centred = e2e::IsCentred(seen.record);
            seen.icon = "none";
            // While a kill waits for its file, a panel without buttons (the
            // extraction's) is not pictured: the loop comes round sooner.
            if (wantsAnswer || options.killWhen.empty() || killed)
                Picture(options, &seen, (int)transcript->windows.size() + 1);
            if (!wantsAnswer) {
                transcript->windows.push_back(std::move(seen));
                continue;
            }
            if (nextAnswer >= transcript->answers.size()) {
                transcript->windows.push_back(std::move(seen));
                return "unanswered";
            }
            if (nextAnswer == 0 && !options.meanwhile.empty() && !RunMeanwhile(options.meanwhile)) {
                transcript->windows.push_back(std::move(seen));
                return "error";
            }
            seen.answer = transcript->answers[nextAnswer++];
            if (*seen.answer == e2e::Answer::Kill) {
                Kill(program);
                seen.answerTaken = true;
                transcript->windows.push_back(std::move(seen));
                continue;
            }
            bool given = e2e::GiveAnswer(seen.record, *seen.answer);
            seen.answerTaken = given && WaitGone(nullptr, window, kAnswerTakenMillis);
            transcript->windows.push_back(std::move(seen));
            if (!transcript->windows.back().answerTaken)
                return "unanswered";
        }
        // Quiet time counts from the program's end or the last new window,
        // whichever came later.
        if (newWindow)
            quietSince = GetTickCount();
        if (ended && nextAnswer >= transcript->answers.size() &&
            GetTickCount() - quietSince >= options.settleMillis) {
            return "complete";
        }
        if (ended && GetTickCount() - quietSince >= options.lingerMillis)
            return "answers left";
        Pump(ended || also ? nullptr : program, kPollMillis);
    }
}

DWORD WINAPI EndAtOnce(LPVOID) {
    return 0;
}

// Takes the ids below `id` (Wine gives them in increasing order) with
// threads that stay suspended, in *takers, until the next process is
// created, so that it gets `id`; nothing for 0. False when a thread cannot
// be made.
bool TakeIdsBelow(DWORD id, std::vector<HANDLE>* takers) {
    // Ids are multiples of 4.
    for (DWORD last = 0; id != 0 && last + 4 < id && takers->size() < 100000;) {
        HANDLE taker = CreateThread(nullptr, 0, EndAtOnce, nullptr, CREATE_SUSPENDED, &last);
        if (!taker)
            return false;
        takers->push_back(taker);
    }
    return true;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    Options options;
    if (!argv || !ParseOptions(argc, argv, &options)) {
        fprintf(stderr,
                "usage: veltrane-uidriver --transcript FILE [--answers LIST] [--shots DIR]\n"
                "         [--timeout SECONDS] [--settle MILLIS] [--linger MILLIS]\n"
                "         [--paint MILLIS] [--also PROGRAM2] [--meanwhile COMMAND]\n"
                "         [--kill-when PATTERN] [--process-id ID] PROGRAM\n");
        return 2;
    }
    e2e::Transcript transcript;
    transcript.program = Utf8(options.program);
    std::string bad;
    if (!e2e::ParseAnswers(options.answers, &transcript.answers, &bad)) {
        fprintf(stderr, "veltrane-uidriver: unknown answer '%s'\n", bad.c_str());
        return 2;
    }
    if (!options.shots.empty())
        CreateDirectoryW(options.shots.c_str(), nullptr);

    // Each program starts in its own folder, as when a user opens it there,
    // suspended until its process id is known.
    auto start = [](const std::wstring& program, PROCESS_INFORMATION* process) {
        std::wstring folder = program;
        size_t slash = folder.find_last_of(L"\\/");
        folder = slash == std::wstring::npos ? L"." : folder.substr(0, slash + 1);
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                              CREATE_SUSPENDED, nullptr, folder.c_str(), &startup,
                              process) != FALSE;
    };
    // The hook is in place before the program starts.
    std::string hookError;
    HWINEVENTHOOK hook = WatchDialogs(&hookError);
    PROCESS_INFORMATION process{};
    PROCESS_INFORMATION second{};
    std::vector<HANDLE> takers;
    if (!hook) {
        transcript.result = "error";
        transcript.error = hookError;
    } else if (!TakeIdsBelow(options.processId, &takers) || !start(options.program, &process) ||
               (!options.also.empty() && !start(options.also, &second))) {
        transcript.result = "error";
        transcript.error = "cannot start the program, error " + std::to_string(GetLastError());
    } else if (options.processId != 0 && process.dwProcessId != options.processId) {
        transcript.result = "error";
        transcript.error = "the program got the process id " +
                           std::to_string(process.dwProcessId) + ", not " +
                           std::to_string(options.processId);
        transcript.processId = process.dwProcessId;
        TerminateProcess(process.hProcess, 255);
        WaitForSingleObject(process.hProcess, INFINITE);
    } else {
        for (HANDLE taker : takers) {
            ResumeThread(taker);
            CloseHandle(taker);
        }
        takers.clear();
        for (PROCESS_INFORMATION* started : {&process, &second})
            if (started->hThread)
                ResumeThread(started->hThread);
        transcript.processId = process.dwProcessId;
        transcript.result =
            Drive(options, process.hProcess, process.dwProcessId, second.hProcess, &transcript);
    }
    for (PROCESS_INFORMATION* started : {&process, &second}) {
        if (!started->hProcess)
            continue;
        if (transcript.result != "complete" &&
            WaitForSingleObject(started->hProcess, 0) != WAIT_OBJECT_0) {
            TerminateProcess(started->hProcess, 255);
        }
        CloseHandle(started->hThread);
        CloseHandle(started->hProcess);
    }
    if (hook)
        UnhookWinEvent(hook);
    if (!e2e::WriteTranscript(transcript, options.transcript)) {
        fprintf(stderr, "veltrane-uidriver: cannot write the transcript\n");
        return 1;
    }
    printf("veltrane-uidriver: %s\n", transcript.result.c_str());
    return transcript.result == "complete" ? 0 : 1;
}
