// Messages, numbers and progress on the console.
#include "tool/cli/console.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tool/hostos/console.h"

namespace veltrane {

void PrintError(std::string_view message) {
    std::string text = Printable(message);
    std::fprintf(stderr, "veltrane: %s\n", text.c_str());
}

int PrintUsageError(std::string_view command, std::string_view message) {
    PrintError(message);
    std::fprintf(stderr, "Try 'veltrane %.*s --help'.\n", static_cast<int>(command.size()),
                 command.data());
    return ExitUsage;
}

namespace {

std::atomic<int> warningsPrinted{0};

}  // namespace

void PrintWarning(std::string_view message) {
    ++warningsPrinted;
    std::string text = Printable(message);
    std::fprintf(stderr, "veltrane: warning: %s\n", text.c_str());
}

int WarningsPrinted() {
    return warningsPrinted;
}

int GraverExit(int a, int b) {
    auto rank = [](int code) {
        switch (code) {
            case ExitOk:
                return 0;
            case ExitExists:
                return 1;
            case ExitUsage:
                return 2;
            case ExitNotInstaller:
                return 3;
            default:
                return 4;
        }
    };
    return rank(a) >= rank(b) ? a : b;
}

namespace {

int firstOutputError = 0;  // errno of the first failed flush of stdout

}  // namespace

void FlushStandardOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 && firstOutputError == 0)
        firstOutputError = errno;
}

std::optional<std::string> StandardOutputProblem() {
    FlushStandardOutput();
    if (!std::ferror(stdout))
        return std::nullopt;
    return firstOutputError != 0 ? std::strerror(firstOutputError) : "a write failed";
}

bool StdoutIsTerminal() {
    return IsTerminal(Stream::Output);
}

std::string Thousands(uint64_t value) {
    std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at text[i] and its code point,
// or 0 when the bytes there are not one.
size_t Utf8Sequence(std::string_view text, size_t i, uint32_t* codePoint) {
    auto byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {
        *codePoint = byte;
        return 1;
    }
    size_t length = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    uint32_t cp = length == 2 ? byte & 0x1Fu : length == 3 ? byte & 0x0Fu : byte & 0x07u;
    for (size_t k = 1; k < length; ++k) {
        auto next = static_cast<uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (next & 0x3Fu);
    }
    static constexpr uint32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < Smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    *codePoint = cp;
    return length;
}

// Characters a terminal acts on rather than shows: C0 and C1 controls, DEL,
// and the bidirectional overrides that reorder what follows them.
bool IsTerminalControl(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t length = Utf8Sequence(text, i, &cp);
        char escaped[16];
        if (length == 0 || (cp < 0x80 && IsTerminalControl(cp))) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<uint8_t>(text[i]));
            out += escaped;
            ++i;
        } else if (IsTerminalControl(cp)) {
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(cp));
            out += escaped;
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t length = Utf8Sequence(text, i, &cp);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (IsTerminalControl(cp)) {
            // Escaped like the listing, so the JSON too is safe on a terminal.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(cp));
            out += escaped;
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    out += '"';
    return out;
}

Progress::Progress(bool quiet) : enabled_(!quiet && IsTerminal(Stream::Error)) {}

Progress::~Progress() {
    Clear();
}

void Progress::Update(std::string_view what, uint64_t done, uint64_t total) {
    // Short work finishes before a display would help.
    constexpr uint64_t LongWork = 8u << 20;
    if (!enabled_ || total < LongWork)
        return;
    auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < std::chrono::milliseconds(100) && done < total)
        return;
    last_ = now;
    unsigned percent = static_cast<unsigned>(done * 100 / total);
    std::string text = Printable(what);
    // Cut at 70 bytes, but not inside a UTF-8 sequence.
    size_t shown = std::min<size_t>(text.size(), 70);
    while (shown < text.size() && shown > 0 && (static_cast<uint8_t>(text[shown]) & 0xC0) == 0x80)
        --shown;
    std::fprintf(stderr, "\r\033[K%3u%% %.*s", percent, static_cast<int>(shown), text.data());
    std::fflush(stderr);
    shown_ = true;
}

void Progress::Clear() {
    if (shown_) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        shown_ = false;
    }
}

}  // namespace veltrane
