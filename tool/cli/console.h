// What the commands share about talking to the user: exit codes, error
// messages, number formatting and the progress display.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

constexpr int ExitOk = 0;
constexpr int ExitUsage = 1;    // the command line is wrong
constexpr int ExitDamaged = 2;  // damaged or unsupported input, or an I/O error
constexpr int ExitNotInstaller = 3;  // the file is no Veltrane installer (or a bare stub)
constexpr int ExitExists = 4;        // extract left an existing file as it was, as asked

// The graver of two exit codes, for a command that worked on several files:
// damage or an I/O error (2), then a file that is no installer (3), then a
// usage error such as a selector that matched nothing (1), then a refusal to
// replace a file (4), then success.
int GraverExit(int a, int b);

// Flushes standard output, keeping the cause of the first failure for
// StandardOutputProblem.
void FlushStandardOutput();

// Flushes standard output: empty when everything printed there arrived,
// else why it did not ("No space left on device").
std::optional<std::string> StandardOutputProblem();

// True when standard output is a terminal, where no raw bytes from an
// installer may go.
bool StdoutIsTerminal();

// Prints "veltrane: MESSAGE" to stderr, through Printable: messages name
// entries and files from installers.
void PrintError(std::string_view message);
// Prints a usage error and where the command's options are explained;
// returns ExitUsage.
int PrintUsageError(std::string_view command, std::string_view message);
// Prints "veltrane: warning: MESSAGE" to stderr, through Printable.
void PrintWarning(std::string_view message);
// How many warnings PrintWarning has printed in this run.
int WarningsPrinted();

// Decimal with ',' between groups of three digits: 1,234,567.
std::string Thousands(uint64_t value);

// The text safe to print on a terminal whatever an installer holds: bytes
// that are not UTF-8 and ASCII controls as \xNN, other controls (C1, the
// bidirectional overrides) as \uNNNN; everything else unchanged. Applying it
// twice changes nothing more.
std::string Printable(std::string_view text);

// A JSON string literal of UTF-8 text; bytes that are not valid UTF-8 become
// U+FFFD.
std::string JsonString(std::string_view text);

// A one-line progress display on stderr, shown only when stderr is a
// terminal, the user did not ask for quiet, and the work is long.
class Progress {
  public:
    explicit Progress(bool quiet);
    ~Progress();
    void Update(std::string_view what, uint64_t done, uint64_t total);
    // Removes the line, if one is shown.
    void Clear();

  private:
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace veltrane
