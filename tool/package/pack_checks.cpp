// Checks of a pack request against what the installer does on Windows.
#include "tool/package/pack_checks.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "tool/hostos/file_names.h"
#include "tool/package/extraction_plan.h"
#include "tool/package/target_names.h"
#include "tool/package/windows1252.h"

namespace veltrane {
namespace {

// Whether the file starts like a Windows program ("MZ"); nullopt when it
// cannot be read, which packing reports on its own.
std::optional<bool> IsWindowsProgram(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    char head[2] = {};
    return in.read(head, sizeof head) && head[0] == 'M' && head[1] == 'Z';
}

}  // namespace

std::vector<PackFinding> CheckPackRequest(const PackRequest& request) {
    std::vector<PackFinding> errors, warnings;
    auto error = [&](std::string m) { errors.push_back({true, std::move(m)}); };
    auto warn = [&](std::string m) { warnings.push_back({false, std::move(m)}); };

    if (!request.inputs.empty() && IsWindowsProgram(request.inputs[0].path) == false)
        error(InputName(request.inputs[0]) +
              ": not a Windows program (it does not start with MZ), yet the first file is "
              "installed and registered as the screen saver");
    if (request.inputs.size() > 1 && IsWindowsProgram(request.inputs[1].path) == true)
        warn(InputName(request.inputs[1]) +
             ": a Windows program given as the data file (the second file); the saver comes "
             "first");
    for (size_t i = 2; i < request.inputs.size(); ++i) {
        const std::string& extension = request.inputs[i].extension;
        if (!extension.empty() && extension[0] != '.')
            warn(InputName(request.inputs[i]) + ": extension \"" +
                 Windows1252ToUtf8(extension) + "\" has no dot, so the file is installed as FILE" +
                 NumberText(FileNumber(static_cast<uint32_t>(i), request.firstFileNumber)) +
                 Windows1252ToUtf8(extension));
    }

    // The installer's own file name names everything it installs.
    const std::string fileName = Utf8Path(request.output.filename());
    if (!Utf8ToWindows1252(fileName)) {
        error(fileName + ": the installer's file name " + Windows1252Problem(fileName) +
              "; the installer needs a Windows-1252 name for the names it installs");
        return errors;
    }
    // Named as list and extract name them, from the path the installer is
    // written to.
    const std::string modulePath = ModulePathOf(request.output);
    if (fileName.find('.') == std::string::npos)
        warn(fileName + ": the installer's name has no extension, so the names it installs "
                        "come from the folder it lies in when it runs (here \"" +
             FolderBase(modulePath) + "\"); give it one, as in " + fileName + ".exe");
    InstallerCatalogue catalogue;
    catalogue.header.firstFileNumber = request.firstFileNumber;
    for (uint32_t i = 0; i < request.inputs.size(); ++i) {
        CatalogueEntry e;
        e.index = i;
        e.record.storedLength = 1;
        std::copy_n(request.inputs[i].extension.begin(),
                    std::min<size_t>(request.inputs[i].extension.size(), ExtensionSize),
                    e.record.extension);
        catalogue.entries.push_back(e);
    }
    const ExtractionPlan plan = PlanExtraction(modulePath, catalogue);
    if (plan.folderProblem && request.inputs.size() > 1)
        error(fileName + ": the data folder \"" + plan.folderBase +
              "\" cannot be created on Windows (" + *plan.folderProblem + ")");
    for (const PlannedEntry& p : plan.entries) {
        const std::string& input = InputName(request.inputs[p.index]);
        if (p.windowsProblem)
            error(input + ": installed as " + p.relativePath + ", which Windows cannot create (" +
                  *p.windowsProblem + ")");
        if (p.replacedBy)
            warn(input + ": installed as " + p.relativePath + ", the same file on Windows as " +
                 InputName(request.inputs[*p.replacedBy]) + ", which replaces it");
        if (!EntryWindowsPath(modulePath, "C:\\WINDOWS", p.index, request.firstFileNumber,
                              catalogue.entries[p.index].record))
            error(input + ": its target path under C:\\WINDOWS passes 259 characters; choose a "
                          "shorter installer file name");
    }
    errors.insert(errors.end(), warnings.begin(), warnings.end());
    return errors;
}

std::optional<std::string> OutputPathProblem(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (path.empty())
        return "the installer's path is empty";
    const std::string output = Utf8Path(path);
    if (!path.has_filename() || fs::is_directory(path, error))
        return output + ": is a folder; give the installer's file name in it, as in -o " +
               Utf8Path(path / "NAME.exe");
    const fs::path folder = path.parent_path();
    if (folder.empty())
        return std::nullopt;
    const std::string shown = Utf8Path(folder);
    fs::file_status status = fs::status(folder, error);
    if (status.type() == fs::file_type::not_found)
        return output + ": the folder " + shown + " does not exist; create it first (" +
               MakeFolderCommand(folder) + ")";
    if (!error && status.type() != fs::file_type::directory)
        return output + ": " + shown + " is not a folder";
    return std::nullopt;
}

}  // namespace veltrane
