// What the tool needs to know of its own process: its arguments as UTF-8
// and where its executable lies.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veltrane {

// The command-line arguments after the program's name, in UTF-8. On POSIX
// argv as it is; on Windows the UTF-16 command line (GetCommandLineW),
// split as the C runtime splits it, so that names outside the ANSI code
// page arrive whole.
std::vector<std::string> Arguments(int argc, char** argv);

// The path of the running executable (/proc/self/exe on Linux,
// GetModuleFileNameW on Windows); where that fails, `argv0` made absolute.
std::filesystem::path ExecutablePath(const char* argv0);

}  // namespace veltrane
