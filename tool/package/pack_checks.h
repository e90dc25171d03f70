// What `pack` says before it writes an installer that would surely or
// probably go wrong on Windows: the authoring core's (authoring.h) verdict
// on the request, in the tool's English.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tool/package/authoring.h"
#include "tool/package/installer_writer.h"

namespace veltrane {

struct PackFinding {
    // An error where the installer cannot work; a warning where it may, or
    // where the author may know better.
    bool error = false;
    // An error that no --force overrides: nothing can be packed.
    bool fatal = false;
    std::string message;
};

// The authoring core's request for `request`; reads the first bytes of the
// saver and the data file.
AuthoringRequest AuthoringRequestOf(const PackRequest& request);

// A diagnostic in the tool's words, naming the inputs by `inputs` (in the
// request's order) and the installer by its `fileName`.
std::string DiagnosticText(const Diagnostic& d, const std::vector<std::string>& inputs,
                           const std::string& fileName);

// The findings for `request`, errors first; none for a sound request.
std::vector<PackFinding> CheckPackRequest(const PackRequest& request);

// What is wrong with `output` as the installer's path before anything is
// written, as a whole message: a folder given where the installer's file
// name belongs ("dist/", or an existing folder), or a folder to write into
// that does not exist or is no folder. nullopt when it can be tried.
std::optional<std::string> OutputPathProblem(const std::filesystem::path& output);

}  // namespace veltrane
