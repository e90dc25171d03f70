// The console the tool talks to: whether a stream is a terminal, how wide
// it is, and text in UTF-8 on every system (on Windows the console's output
// code page is set to UTF-8 while the tool runs).
#pragma once

#include <optional>

namespace veltrane {

enum class Stream { Output, Error };

// Sets the console up for the tool's output, once, at the start of main:
// on Windows UTF-8 output (restored when the process exits) and the
// terminal escape sequences the progress line uses; nothing on POSIX.
void PrepareConsole();

// True when `stream` is a terminal that shows the progress line's escape
// sequences (a console on Windows), not a file or a pipe.
bool IsTerminal(Stream stream);

// The width of the terminal behind `stream` in columns; nullopt when it is
// no terminal or does not say.
std::optional<int> TerminalWidth(Stream stream);

}  // namespace veltrane
