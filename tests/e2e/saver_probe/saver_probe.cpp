// veltrane-saver-probe: plays the user and the Display Properties for the
// slide-show saver's end-to-end tests.
//
//   veltrane-saver-probe key
//       presses and releases the space bar, as a user at the keyboard
//   veltrane-saver-probe end-latency
//       moves the mouse by 20 pixels over the running full-screen show and
//       prints the milliseconds until the show's window is gone
//   veltrane-saver-probe activate
//       opens a window of its own and brings it to the foreground, as a
//       program that takes the screen; closes it once it is in front
//   veltrane-saver-probe preview SAVER REPORT
//       opens a window, starts "SAVER /p <its handle>", waits until the saver
//       has put a window into it, closes the window, waits for the saver to
//       end and writes to REPORT, one "key value" a line: the class and place
//       of the saver's window, the client size of ours, whether the saver's
//       process owns it, whether the saver ended and its exit code
//   veltrane-saver-probe settings SAVER SECONDS ORDER REPORT [FIT TRANSITION MOTION]
//       starts "SAVER /c", waits for its settings dialog, types SECONDS, picks
//       the ORDER entry (0 or 1) and, when given, the entries of the size,
//       transition and motion lists, presses OK, waits for the saver to end
//       and writes the dialog's texts to REPORT (UTF-8, one per line)
//
// Exit status: 0 when done, 1 on a failure (said on stderr), 2 for bad
// arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const DWORD kWaitMillis = 600000;

int Fail(const char* what) {
    std::fprintf(stderr, "veltrane-saver-probe: %s (error %lu)\n", what, GetLastError());
    return 1;
}

bool WriteReport(const char* path, const std::string& text) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

std::string Utf8(const wchar_t* text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], length, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

bool Start(const std::string& commandLine, PROCESS_INFORMATION* process) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string line = commandLine;
    return CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, process) != 0;
}

int PressKey() {
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = VK_SPACE;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(2, inputs, sizeof(INPUT)) == 2 ? 0 : Fail("SendInput failed");
}

int EndLatency() {
    HWND show = FindWindowA("VeltraneSlideShow", nullptr);
    if (!show)
        return Fail("no slide show runs");
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = 20;
    input.mi.dy = 20;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    QueryPerformanceCounter(&start);
    if (SendInput(1, &input, sizeof input) != 1)
        return Fail("SendInput failed");
    while (IsWindow(show)) {
        QueryPerformanceCounter(&now);
        if (now.QuadPart - start.QuadPart > frequency.QuadPart * (kWaitMillis / 1000))
            return Fail("the show did not end");
        Sleep(1);
    }
    QueryPerformanceCounter(&now);
    std::printf("%.1f\n", static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
                              static_cast<double>(frequency.QuadPart));
    return 0;
}

int Activate() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VeltraneProbeForeground";
    if (!RegisterClassA(&windowClass))
        return Fail("RegisterClass failed");
    HWND window = CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, "Probe",
                                  WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    if (!window)
        return Fail("CreateWindow failed");
    DWORD start = GetTickCount();
    while (GetForegroundWindow() != window) {
        if (GetTickCount() - start > kWaitMillis)
            return Fail("the window never came to the foreground");
        SetForegroundWindow(window);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(50);
    }
    DestroyWindow(window);
    return 0;
}

// Waits for the process to end, answering this thread's messages meanwhile.
bool WaitAnswering(HANDLE process) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < kWaitMillis) {
        if (MsgWaitForMultipleObjects(1, &process, FALSE, 100, QS_ALLINPUT) == WAIT_OBJECT_0)
            return true;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    return false;
}

int Preview(const char* saver, const char* report) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    windowClass.lpszClassName = "VeltranePreviewParent";
    RegisterClassA(&windowClass);
    // A client area of 200 x 150, the shape of a Display Properties preview.
    RECT frame = {0, 0, 200, 150};
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_CLIPCHILDREN;
    AdjustWindowRect(&frame, style, FALSE);
    HWND parent = CreateWindowA("VeltranePreviewParent", "Vorschau", style, 100, 100,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    if (!parent)
        return Fail("cannot create the preview window");
    UpdateWindow(parent);
    PROCESS_INFORMATION process;
    std::string command = std::string("\"") + saver + "\" /p " +
                          std::to_string(reinterpret_cast<UINT_PTR>(parent));
    if (!Start(command, &process))
        return Fail("cannot start the saver");
    // Waits, answering the window's messages, until the saver has put its
    // window into ours or has ended.
    DWORD start = GetTickCount();
    DWORD ended = WAIT_TIMEOUT;
    while (!GetWindow(parent, GW_CHILD) && GetTickCount() - start < kWaitMillis) {
        ended = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 100, QS_ALLINPUT);
        if (ended == WAIT_OBJECT_0)
            break;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    HWND child = GetWindow(parent, GW_CHILD);
    if (!child) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        std::fprintf(stderr,
                     "veltrane-saver-probe: the saver made no preview window (%s, exit code %lu)\n",
                     ended == WAIT_OBJECT_0 ? "it ended" : "it still runs", code);
        return 1;
    }
    // What the saver put into the window: its class, its place in the
    // client area, its process.
    char className[64] = {};
    GetClassNameA(child, className, sizeof className);
    RECT place;
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    DWORD owner = 0;
    GetWindowThreadProcessId(child, &owner);
    RECT client;
    GetClientRect(parent, &client);
    // Closing the window, as the Display Properties do, must end the saver.
    DestroyWindow(parent);
    bool waited = WaitAnswering(process.hProcess);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    char text[256];
    std::snprintf(text, sizeof text,
                  "class %s\nplace %ld %ld %ld %ld\nclient %ld %ld\nsaver-owns-it %d\n"
                  "ended %d\nexit-code %lu\n",
                  className, place.left, place.top, place.right, place.bottom, client.right,
                  client.bottom, owner == process.dwProcessId ? 1 : 0,
                  waited ? 1 : 0, code);
    if (!WriteReport(report, text))
        return Fail("cannot write the report");
    return 0;
}

struct FoundDialog {
    DWORD process;
    HWND dialog;
};

BOOL CALLBACK FindDialogOf(HWND window, LPARAM lParam) {
    FoundDialog* found = reinterpret_cast<FoundDialog*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner == found->process && IsWindowVisible(window) &&
        std::string(className) == "#32770") {
        found->dialog = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectText(HWND child, LPARAM lParam) {
    std::string* texts = reinterpret_cast<std::string*>(lParam);
    wchar_t text[256] = {};
    GetWindowTextW(child, text, 256);
    *texts += Utf8(text) + "\n";
    return TRUE;
}

int Settings(const char* saver, const char* seconds, const char* order, const char* report,
             char** lists) {
    PROCESS_INFORMATION process;
    if (!Start(std::string("\"") + saver + "\" /c", &process))
        return Fail("cannot start the saver");
    FoundDialog found = {process.dwProcessId, nullptr};
    DWORD start = GetTickCount();
    while (!found.dialog) {
        if (GetTickCount() - start > kWaitMillis)
            return Fail("no settings dialog came");
        EnumWindows(FindDialogOf, reinterpret_cast<LPARAM>(&found));
        Sleep(50);
    }
    wchar_t caption[256] = {};
    GetWindowTextW(found.dialog, caption, 256);
    std::string texts = Utf8(caption) + "\n";
    EnumChildWindows(found.dialog, CollectText, reinterpret_cast<LPARAM>(&texts));
    // The controls by their identifiers: the seconds field 102, the order list 104.
    SetDlgItemTextA(found.dialog, 102, seconds);
    SendDlgItemMessageA(found.dialog, 104, CB_SETCURSEL, static_cast<WPARAM>(std::atoi(order)), 0);
    // The size, transition and motion lists: 107, 109, 111.
    for (int i = 0; lists && i < 3; ++i)
        SendDlgItemMessageA(found.dialog, 107 + 2 * i, CB_SETCURSEL,
                            static_cast<WPARAM>(std::atoi(lists[i])), 0);
    PostMessageA(found.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(found.dialog, IDOK)));
    if (WaitForSingleObject(process.hProcess, kWaitMillis) != WAIT_OBJECT_0)
        return Fail("the saver did not end after OK");
    if (!WriteReport(report, texts))
        return Fail("cannot write the report");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "key" && argc == 2)
        return PressKey();
    if (command == "end-latency" && argc == 2)
        return EndLatency();
    if (command == "activate" && argc == 2)
        return Activate();
    if (command == "preview" && argc == 4)
        return Preview(argv[2], argv[3]);
    if (command == "settings" && (argc == 6 || argc == 9))
        return Settings(argv[2], argv[3], argv[4], argv[5], argc == 9 ? argv + 6 : nullptr);
    std::fputs("usage: veltrane-saver-probe key | end-latency | activate | preview SAVER REPORT | "
               "settings SAVER SECONDS ORDER REPORT [FIT TRANSITION MOTION]\n",
               stderr);
    return 2;
}
