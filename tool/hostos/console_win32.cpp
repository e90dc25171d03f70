// The console on Windows: UTF-8 output through the console's output code
// page, and the escape sequences of the progress line through virtual
// terminal processing; both are put back as they were when the process
// exits, since the console is shared with the shell that started the tool.
#include "tool/hostos/console.h"

#include <windows.h>

#include <cstdlib>

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace veltrane {
namespace {

HANDLE HandleOf(Stream stream) {
    return ::GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

UINT codePageBefore = 0;
struct ModeBefore {
    HANDLE handle = nullptr;
    DWORD mode = 0;
};
ModeBefore modesBefore[2];

void RestoreConsole() {
    if (codePageBefore != 0)
        ::SetConsoleOutputCP(codePageBefore);
    for (const ModeBefore& before : modesBefore)
        if (before.handle != nullptr)
            ::SetConsoleMode(before.handle, before.mode);
}

}  // namespace

void PrepareConsole() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    const UINT codePage = ::GetConsoleOutputCP();
    if (codePage != 0 && codePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8))
        codePageBefore = codePage;
    for (Stream stream : {Stream::Output, Stream::Error}) {
        HANDLE handle = HandleOf(stream);
        DWORD mode = 0;
        if (!::GetConsoleMode(handle, &mode) || (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING))
            continue;
        if (::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
            modesBefore[stream == Stream::Output ? 0 : 1] = {handle, mode};
    }
    std::atexit(RestoreConsole);
}

bool IsTerminal(Stream stream) {
    DWORD mode = 0;
    return ::GetConsoleMode(HandleOf(stream), &mode) &&
           (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::optional<int> TerminalWidth(Stream stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(HandleOf(stream), &info))
        return std::nullopt;
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    return width > 0 ? std::optional<int>(width) : std::nullopt;
}

}  // namespace veltrane
