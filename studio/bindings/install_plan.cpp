// Working out what an installer will do, from the installer's own naming
// rules and texts.
#include "studio/bindings/install_plan.h"

#include <cstdio>
#include <map>
#include <span>

#include "tool/package/extraction_plan.h"
#include "tool/package/installer_writer.h"
#include "tool/package/target_names.h"
#include "tool/package/windows1252.h"
#include "core/payload/payload_format.h"
#include "tool/pe/pe_image.h"
#include "core/text/message_text.h"
#include "core/text/number_text.h"

namespace veltrane {
namespace {

// Windows-1252 bytes of a UTF-8 text; characters it cannot hold become '?',
// which keeps the length a Windows path would have.
std::string SingleByte(const std::string& utf8) {
    if (auto bytes = Utf8ToWindows1252(utf8))
        return *bytes;
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80 || (c & 0xC0) != 0x80)
            out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

// Fills a message template whose placeholders are all "%s".
std::string Compose(const char* pattern, std::initializer_list<std::string> arguments) {
    std::string out;
    auto next = arguments.begin();
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && next != arguments.end()) {
            out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

std::optional<PlanError> DisplayNameError(const std::string& utf8) {
    if (EncodeDisplayName(utf8))
        return std::nullopt;
    std::optional<std::string> bytes = Utf8ToWindows1252(utf8);
    if (!bytes)
        return PlanError{"nameNotWindows1252", {}};
    if (bytes->empty())
        return PlanError{"nameEmpty", {}};
    if (bytes->size() > SaverNameSize)
        return PlanError{"nameTooLong", std::to_string(bytes->size())};
    return PlanError{"nameControl", {}};
}

std::optional<PlanError> ExtensionError(const std::string& utf8) {
    if (EncodeExtension(utf8))
        return std::nullopt;
    std::optional<std::string> bytes = Utf8ToWindows1252(utf8);
    if (!bytes)
        return PlanError{"extensionNotWindows1252", utf8};
    if (bytes->size() > ExtensionSize)
        return PlanError{"extensionTooLong", utf8};
    return PlanError{"extensionUnusable", utf8};
}

// The problems of the installer's file name, as Windows and the installer's
// naming rules see it.
void CheckInstallerName(const std::string& name, const std::string& modulePath,
                        std::vector<PlanWarning>& warnings) {
    if (name.empty()) {
        warnings.push_back({"installerNameEmpty", -1, {}});
        return;
    }
    if (!Utf8ToWindows1252(name))
        warnings.push_back({"installerNameNotWindows1252", -1, name});
    bool badCharacter = false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("\\/:*?\"<>|").find(c) !=
                                                           std::string_view::npos) {
            warnings.push_back({"installerNameCharacter", -1, std::string(1, c)});
            badCharacter = true;
            break;
        }
    // The name itself, and the two names the installer makes of it (which
    // hold the same forbidden character, said once above).
    for (const std::string& made : {name, SaverFileName(modulePath), FolderBase(modulePath)})
        if (!badCharacter && WindowsNameProblem(made)) {
            warnings.push_back({"installerNameReserved", -1, made});
            break;
        }
    const std::string upper = UpperAscii(name);
    if (upper.size() < 4 || upper.substr(upper.size() - 4) != ".EXE")
        warnings.push_back({"installerNameNotExe", -1, {}});
}

}  // namespace

std::string DefaultInstallerName(const std::string& displayName) {
    std::string base;
    bool space = false;
    for (size_t i = 0; i < displayName.size();) {
        // One UTF-8 character at a time, kept where Windows-1252 holds it.
        size_t length = 1;
        const unsigned char lead = static_cast<unsigned char>(displayName[i]);
        while (lead >= 0xC0 && i + length < displayName.size() &&
               (static_cast<unsigned char>(displayName[i + length]) & 0xC0) == 0x80)
            ++length;
        std::string character = displayName.substr(i, length);
        i += length;
        const bool blank = character == " " || character == "." || character == "\t";
        const bool forbidden = lead < 0x20 || lead == 0x7F ||
                               std::string_view("\\/:*?\"<>|").find(character[0]) !=
                                   std::string_view::npos;
        if (blank || forbidden || !Utf8ToWindows1252(character)) {
            space = space || blank;
            continue;
        }
        if (space && !base.empty())
            base += ' ';
        space = false;
        base += character;
    }
    const std::string name = base + ".exe";
    const std::string modulePath = ModulePathFor(name);
    if (base.empty())
        return "Bildschirmschoner.exe";
    for (const std::string& made : {name, SaverFileName(modulePath), FolderBase(modulePath)})
        if (WindowsNameProblem(made))
            return "Bildschirmschoner.exe";
    return name;
}

std::string ModulePathFor(const std::string& installerName) {
    return "C:\\Downloads\\" + installerName;
}

InstallPlan MakeInstallPlan(const PlanRequest& request) {
    InstallPlan plan;
    const std::string name = request.installerName.empty()
                                 ? DefaultInstallerName(request.displayName)
                                 : request.installerName;
    plan.installerName = name;
    const std::string module = ModulePathFor(name);

    plan.displayNameError = DisplayNameError(request.displayName);
    std::string nameBytes = SingleByte(request.displayName);
    plan.displayNameBytes = static_cast<uint32_t>(nameBytes.size());
    // The installer reads at most the field's 32 bytes and strips trailing
    // spaces.
    if (nameBytes.size() > SaverNameSize)
        nameBytes.resize(SaverNameSize);
    while (!nameBytes.empty() && nameBytes.back() == ' ') nameBytes.pop_back();
    plan.shownName = Windows1252ToUtf8(nameBytes);

    CheckInstallerName(name, module, plan.warnings);
    plan.saverFileName = SaverFileName(module);

    const std::string windows = request.windowsDirectory;
    const std::string separated = windows.ends_with('\\') ? windows : windows + "\\";
    std::map<std::string, int> seen;
    for (size_t i = 0; i < request.files.size(); ++i) {
        const PlanFile& file = request.files[i];
        const uint32_t index = static_cast<uint32_t>(i);
        plan.requiredBytes += file.size;
        PayloadEntry entry{};
        std::optional<PlanError> extensionError;
        if (index >= 2) {
            extensionError = ExtensionError(file.extension);
            if (!extensionError) {
                std::string bytes = *Utf8ToWindows1252(file.extension);
                std::copy(bytes.begin(), bytes.end(), entry.extension);
                if (!bytes.empty() && bytes[0] != '.')
                    plan.warnings.push_back({"extensionWithoutDot", static_cast<int>(i), file.extension});
            }
        }
        plan.extensionErrors.push_back(extensionError);

        // The installer's own rules give the path; a path it would refuse
        // for its length is shown as it would have been.
        PlanTarget target;
        const uint16_t first = static_cast<uint16_t>(request.firstFileNumber);
        if (auto path = EntryWindowsPath(module, windows, index, first, entry)) {
            target.path = *path;
        } else if (index == 0) {
            target.path = UpperAscii(separated + EntryFileName(module, 0, 0, entry));
        } else {
            std::string relative = EntryRelativePath(module, index, first, entry);
            for (char& c : relative)
                if (c == '/')
                    c = '\\';
            target.path = separated + "PELLIVAR\\VELTRANE\\" + relative;
        }
        target.length = static_cast<uint32_t>(SingleByte(target.path).size());
        if (target.length > MaxPathLength)
            plan.warnings.push_back({"pathTooLong", static_cast<int>(i), std::to_string(target.length)});
        // Windows drops trailing dots and spaces and ignores case.
        std::string key = target.path;
        while (!key.empty() && (key.back() == '.' || key.back() == ' ')) key.pop_back();
        key = CaseKey(key);
        if (auto [at, fresh] = seen.emplace(key, static_cast<int>(i)); !fresh)
            plan.warnings.push_back({"sameTarget", static_cast<int>(i), std::to_string(at->second)});
        plan.targets.push_back(std::move(target));
    }
    if (plan.requiredBytes >= PayloadSizeLimit)
        plan.sizeError = PlanError{"tooLarge", std::to_string(plan.requiredBytes)};

    char number[ThousandsTextSize];
    FormatThousands(static_cast<uint32_t>(plan.requiredBytes), number);
    const std::string saverFile = SingleByte(plan.saverFileName);
    plan.caption = Windows1252ToUtf8(Compose(InstallCaption, {nameBytes}));
    plan.confirmation = Windows1252ToUtf8(
        Compose(ConfirmText, {saverFile, nameBytes, SingleByte(UpperAscii(windows)), number}));
    plan.finish = Windows1252ToUtf8(Compose(
        FinishText, {SingleByte(separated), "\\" + SingleByte(UpperAscii(FolderBase(module)))}));
    return plan;
}

std::optional<PlanError> SaverProblem(const uint8_t* bytes, size_t size) {
    auto image = ParsePeImage(std::span<const uint8_t>(bytes, size));
    if (!image)
        return PlanError{"notProgram", image.error};
    if (image->machine != 0x14C) {
        char machine[8];
        std::snprintf(machine, sizeof machine, "0x%04X", image->machine);
        return PlanError{"otherMachine", machine};
    }
    return std::nullopt;
}

}  // namespace veltrane
