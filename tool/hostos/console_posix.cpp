// The console on POSIX: terminals are what isatty says; text is UTF-8 as
// the tool writes it.
#include "tool/hostos/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace veltrane {
namespace {

int Descriptor(Stream stream) {
    return stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

void PrepareConsole() {}

bool IsTerminal(Stream stream) {
    return ::isatty(Descriptor(stream)) == 1;
}

std::optional<int> TerminalWidth(Stream stream) {
    struct winsize size {};
    if (!IsTerminal(stream) || ::ioctl(Descriptor(stream), TIOCGWINSZ, &size) != 0 ||
        size.ws_col == 0)
        return std::nullopt;
    return size.ws_col;
}

}  // namespace veltrane
