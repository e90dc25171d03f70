// What `pack` checks before it writes an installer that would surely or
// probably go wrong on Windows: the saver is no Windows program, the data
// file is one, an extension lacks its dot, the installer's own file name
// (which decides every installed name) is no valid Windows-1252 Windows name
// or makes a target path longer than 259 characters under C:\WINDOWS, or two
// entries land on one file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tool/package/installer_writer.h"

namespace veltrane {

struct PackFinding {
    // An error where the installer cannot work; a warning where it may, or
    // where the author may know better.
    bool error = false;
    std::string message;
};

// The findings for `request`, errors first; none for a sound request. Reads
// the first bytes of the saver and the data file.
std::vector<PackFinding> CheckPackRequest(const PackRequest& request);

// What is wrong with `output` as the installer's path before anything is
// written, as a whole message: a folder given where the installer's file
// name belongs ("dist/", or an existing folder), or a folder to write into
// that does not exist or is no folder. nullopt when it can be tried.
std::optional<std::string> OutputPathProblem(const std::filesystem::path& output);

}  // namespace veltrane
