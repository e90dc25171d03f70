// What `pack` says of a request: the authoring core's diagnostics in the
// tool's English.
#include "tool/package/pack_checks.h"

#include <fstream>

#include "tool/hostos/file_names.h"
#include "tool/package/authoring.h"
#include "tool/package/extraction_plan.h"
#include "tool/package/target_names.h"
#include "tool/package/windows1252.h"

namespace veltrane {
namespace {

// The file's first bytes; nullopt when it cannot be read, which packing
// reports on its own.
std::optional<std::vector<uint8_t>> Head(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<uint8_t> head(InputHeadSize);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

std::string WindowsFault(const Diagnostic& d) {
    return WindowsNameFaultText({d.Param("fault"), d.Param("detail")});
}

}  // namespace

AuthoringRequest AuthoringRequestOf(const PackRequest& request) {
    AuthoringRequest r;
    // Named as list and extract name them, from the path the installer is
    // written to.
    r.modulePath = ModulePathOf(request.output);
    r.installerName = Utf8Path(request.output.filename());
    r.displayName = Windows1252ToUtf8(request.displayName);
    r.firstFileNumber = request.firstFileNumber;
    for (size_t i = 0; i < request.inputs.size(); ++i) {
        AuthoringInput input;
        input.extension = Windows1252ToUtf8(request.inputs[i].extension);
        std::error_code error;
        if (std::filesystem::is_regular_file(request.inputs[i].path, error))
            input.size = std::filesystem::file_size(request.inputs[i].path, error);
        if (error)
            input.size.reset();
        if (i < 2)
            input.head = Head(request.inputs[i].path);
        input.contentDigest = request.inputs[i].contentDigest;
        r.inputs.push_back(std::move(input));
    }
    return r;
}

std::string DiagnosticText(const Diagnostic& d, const std::vector<std::string>& inputs,
                           const std::string& fileName) {
    const std::string& code = d.code;
    auto nameOf = [&](size_t index) { return index < inputs.size() ? inputs[index] : std::string(); };
    const std::string input = d.index >= 0 ? nameOf(static_cast<size_t>(d.index)) : std::string();
    if (code == "inputEmpty")
        return input + ": empty file; an installer cannot hold an empty entry";
    if (code == "tooLarge")
        return "the files add up to " + d.Param("bytes") +
               " bytes; an installer holds less than 2^31 (2147483648) bytes";
    if (code == "saverNotProgram")
        return input +
               ": not a Windows program (it does not start with MZ), yet the first file is "
               "installed and registered as the screen saver";
    if (code == "saverOtherMachine")
        return input + ": a Windows program for another processor (machine " + d.Param("machine") +
               "), yet the first file is installed and run as the screen saver on 32-bit Windows";
    if (code == "dataIsProgram")
        return input +
               ": a Windows program given as the data file (the second file); the saver comes "
               "first";
    if (code == "extensionWithoutDot")
        return input + ": extension \"" + d.Param("extension") +
               "\" has no dot, so the file is installed as " + d.Param("fileName");
    if (code == "installerNameNotWindows1252")
        return fileName + ": the installer's file name " + Windows1252Problem(fileName) +
               "; the installer needs a Windows-1252 name for the names it installs";
    if (code == "installerNameInvalid")
        return fileName + ": the installer's file name is no Windows file name (" +
               WindowsFault(d) + ")";
    if (code == "installerNameNoExtension")
        return fileName +
               ": the installer's name has no extension, so the names it installs come from "
               "the folder it lies in when it runs (here \"" +
               d.Param("folder") + "\"); give it one, as in " + fileName + ".exe";
    if (code == "installerNameNotExe")
        return fileName +
               ": the installer's name does not end in .exe, so Windows does not start it as a "
               "program";
    if (code == "dataFolderInvalid")
        return fileName + ": the data folder \"" + d.Param("folder") +
               "\" cannot be created on Windows (" + WindowsFault(d) + ")";
    if (code == "targetInvalid")
        return input + ": installed as " + d.Param("path") + ", which Windows cannot create (" +
               WindowsFault(d) + ")";
    if (code == "sameTarget") {
        return input + ": installed as " + d.Param("path") + ", the same file on Windows as " +
               nameOf(std::stoul(d.Param("other"))) + ", which replaces it";
    }
    if (code == "sameContent")
        return input + ": the same content as " + nameOf(std::stoul(d.Param("other"))) +
               ", so it is installed twice (a slide show shows the picture twice)";
    if (code == "pathTooLong")
        return input + ": its target path under C:\\WINDOWS passes 259 characters; choose a "
                       "shorter installer file name";
    if (code == "captionChanged") {
        const std::string change = d.Param("change");
        std::string how;
        if (change.starts_with("lineBreaks"))
            how = "its line breaks became spaces";
        if (change == "cut" || change == "lineBreaksAndCut")
            how += (how.empty() ? "" : " and ") + std::string("it was cut to ") +
                   d.Param("bytes") + " bytes (at most " + d.Param("max") + " fit)";
        return input + ": the caption is shown changed: " +
               (how.empty() ? std::string("blanks at its ends dropped") : how);
    }
    return input + (input.empty() ? "" : ": ") + code;
}

std::vector<PackFinding> CheckPackRequest(const PackRequest& request) {
    std::vector<std::string> inputs;
    for (const PackInput& input : request.inputs) inputs.push_back(InputName(input));
    const std::string fileName = Utf8Path(request.output.filename());
    std::vector<PackFinding> findings;
    for (const Diagnostic& d : PlanInstallation(AuthoringRequestOf(request)).diagnostics)
        findings.push_back({d.severity != Severity::Warning, d.severity == Severity::Fatal,
                            DiagnosticText(d, inputs, fileName)});
    return findings;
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
