// The authoring core: a request's plan and diagnostics, from the
// installer's own naming rules and texts.
#include "tool/package/authoring.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <span>

#include "core/names/target_names.h"
#include "core/payload/payload_format.h"
#include "core/slideshow/slideshow_settings.h"
#include "core/text/message_text.h"
#include "core/text/number_text.h"
#include "core/text/text.h"
#include "tool/package/extraction_plan.h"
#include "tool/package/installer_writer.h"
#include "tool/package/target_names.h"
#include "tool/package/windows1252.h"
#include "tool/pe/pe_image.h"

namespace veltrane {
namespace {

// Windows-1252 bytes of a UTF-8 text; characters it cannot hold become '?',
// which keeps the length the installer would count.
std::string SingleByte(const std::string& utf8) {
    if (auto bytes = Utf8ToWindows1252(utf8))
        return *bytes;
    std::string out;
    for (char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 || (u & 0xC0) != 0x80)
            out += u < 0x80 ? c : '?';
    }
    return out;
}

// The installer's texts are composed by its own formatter.
std::string Compose(const char* format, const std::string& a = {}, const std::string& b = {},
                    const std::string& c = {}, const std::string& d = {}) {
    char text[MessageTextSize];
    FormatText(text, MessageTextSize, format, a.c_str(), b.c_str(), c.c_str(), d.c_str());
    return Windows1252ToUtf8(text);
}

const char* FaultCode(TextFault fault, bool extension) {
    switch (fault) {
        case TextFault::NotWindows1252:
            return extension ? "extensionNotWindows1252" : "displayNameNotWindows1252";
        case TextFault::Empty:
            return "displayNameEmpty";
        case TextFault::TooLong:
            return extension ? "extensionTooLong" : "displayNameTooLong";
        case TextFault::Control:
            return "displayNameControl";
        case TextFault::Unusable:
            return "extensionUnusable";
    }
    return "";
}

std::string Hex16(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

class Findings {
  public:
    void Add(std::string code, Severity severity, Subject subject, int index = -1,
             std::vector<std::pair<std::string, std::string>> params = {}) {
        list_.push_back({std::move(code), severity, subject, index, std::move(params)});
    }
    void Add(Diagnostic d) { list_.push_back(std::move(d)); }
    std::vector<Diagnostic> Sorted() {
        std::stable_sort(list_.begin(), list_.end(), [](const Diagnostic& a, const Diagnostic& b) {
            return static_cast<int>(a.severity) < static_cast<int>(b.severity);
        });
        return std::move(list_);
    }

  private:
    std::vector<Diagnostic> list_;
};

void CheckInputs(const AuthoringRequest& request, Findings& findings) {
    const auto& inputs = request.inputs;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const int index = static_cast<int>(i);
        const AuthoringInput& input = inputs[i];
        if (input.size == 0u)
            findings.Add("inputEmpty", Severity::Fatal, Subject::Input, index);
        if (i >= 2) {
            if (auto encoded = EncodeExtension(input.extension); !encoded)
                findings.Add(FaultCode(encoded.KindAs<TextFault>(), true), Severity::Fatal,
                             Subject::Input, index, {{"extension", input.extension}});
            else if (!encoded->empty() && (*encoded)[0] != '.')
                findings.Add("extensionWithoutDot", Severity::Warning, Subject::Input, index,
                             {{"extension", input.extension},
                              {"fileName", "FILE" +
                                               NumberText(FileNumber(static_cast<uint32_t>(i),
                                                                     request.firstFileNumber)) +
                                               input.extension}});
        }
        if (input.caption)
            if (auto changed = CheckCaption(*input.caption, index))
                findings.Add(std::move(*changed));
        if (!input.head || i > 1 || (i == 0 && input.size == 0u))
            continue;
        const std::span<const uint8_t> head(*input.head);
        const bool mz = head.size() >= 2 && head[0] == 'M' && head[1] == 'Z';
        if (i == 0 && !mz)
            findings.Add("saverNotProgram", Severity::Error, Subject::Input, 0);
        else if (i == 0)
            if (auto machine = MachineOf(head); machine && *machine != MachineI386)
                findings.Add("saverOtherMachine", Severity::Error, Subject::Input, 0,
                             {{"machine", Hex16(*machine)}});
        if (i == 1 && mz)
            findings.Add("dataIsProgram", Severity::Warning, Subject::Input, 1);
    }
}

// A numbered file whose content was added before: a picture the show would
// show twice, a file installed twice under two names.
void CheckSameContent(const AuthoringRequest& request, Findings& findings) {
    std::map<std::string, size_t> first;
    for (size_t i = 2; i < request.inputs.size(); ++i) {
        const std::optional<std::string>& digest = request.inputs[i].contentDigest;
        if (!digest)
            continue;
        auto [at, added] = first.emplace(*digest, i);
        if (!added)
            findings.Add("sameContent", Severity::Warning, Subject::Input, static_cast<int>(i),
                         {{"other", std::to_string(at->second)}});
    }
}

// The installer's own file name names everything it installs.
void CheckNames(const AuthoringRequest& request, const std::string& modulePath, InstallPlan& plan,
                Findings& findings) {
    const std::string& name = request.installerName;
    const int count = static_cast<int>(request.inputs.size());
    // A name the installer cannot hold gives other names on Windows than
    // here: said once, and nothing of its names is judged.
    const bool named = Utf8ToWindows1252(name).has_value();
    if (!named)
        findings.Add("installerNameNotWindows1252", Severity::Error, Subject::InstallerName, -1,
                     {{"name", name}});
    else if (auto fault = CheckWindowsName(name);
             fault && (fault->code == "character" || fault->code == "control"))
        findings.Add("installerNameInvalid", Severity::Error, Subject::InstallerName, -1,
                     {{"name", name}, {"fault", fault->code}, {"detail", fault->detail}});
    if (named && name.find('.') == std::string::npos)
        findings.Add("installerNameNoExtension", Severity::Warning, Subject::InstallerName, -1,
                     {{"name", name}, {"folder", FolderBase(modulePath)}});
    else if (named && !UpperAscii(name).ends_with(".EXE"))
        findings.Add("installerNameNotExe", Severity::Warning, Subject::InstallerName, -1,
                     {{"name", name}});

    InstallerCatalogue catalogue;
    catalogue.header.firstFileNumber = request.firstFileNumber;
    for (int i = 0; i < count; ++i) {
        CatalogueEntry e;
        e.index = static_cast<uint32_t>(i);
        e.record.storedLength = 1;
        if (i >= 2)
            if (auto extension = EncodeExtension(request.inputs[i].extension))
                std::copy(extension->begin(), extension->end(), e.record.extension);
        catalogue.entries.push_back(e);
    }
    const ExtractionPlan extraction = PlanExtraction(modulePath, catalogue);
    if (named && count > 1)
        if (auto fault = CheckWindowsName(extraction.folderBase))
            findings.Add("dataFolderInvalid", Severity::Error, Subject::InstallerName, -1,
                         {{"folder", extraction.folderBase},
                          {"fault", fault->code},
                          {"detail", fault->detail}});
    for (const PlannedEntry& p : extraction.entries) {
        const int index = static_cast<int>(p.index);
        auto path = EntryWindowsPath(modulePath, request.windowsDirectory, p.index,
                                     request.firstFileNumber, catalogue.entries[p.index].record);
        plan.targets.push_back({path.value_or(""), request.inputs[p.index].size.value_or(0)});
        if (!named)
            continue;
        if (auto fault = CheckWindowsName(p.name))
            findings.Add("targetInvalid", Severity::Error, Subject::Input, index,
                         {{"path", p.relativePath}, {"fault", fault->code}, {"detail", fault->detail}});
        if (p.replacedBy)
            findings.Add("sameTarget", Severity::Warning, Subject::Input, index,
                         {{"path", p.relativePath}, {"other", std::to_string(*p.replacedBy)}});
        if (!path)
            findings.Add("pathTooLong", Severity::Error, Subject::Input, index,
                         {{"limit", std::to_string(NamePathSize - 1)}});
    }
}

// The display name as the installer shows it, and the texts it composes.
void ComposeTexts(const AuthoringRequest& request, const std::string& modulePath,
                  InstallPlan& plan, Findings& findings) {
    if (auto encoded = EncodeDisplayName(request.displayName); !encoded) {
        const TextFault fault = encoded.KindAs<TextFault>();
        std::vector<std::pair<std::string, std::string>> params;
        if (fault == TextFault::TooLong)
            params = {{"bytes", std::to_string(SingleByte(request.displayName).size())},
                      {"max", std::to_string(SaverNameSize)}};
        findings.Add(FaultCode(fault, false), Severity::Fatal, Subject::DisplayName, -1,
                     std::move(params));
    }
    std::string name = SingleByte(request.displayName);
    plan.displayNameBytes = static_cast<uint32_t>(name.size());
    // The installer reads the field's bytes up to its first zero and trims
    // the blanks at their end.
    name.resize(std::min<size_t>(name.size(), SaverNameSize));
    name.resize(std::min(name.size(), name.find('\0')));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    plan.shownName = Windows1252ToUtf8(name);

    const std::string module = SingleByte(modulePath);
    char saver[NamePathSize] = {};
    MakeSaverFileName(module.c_str(), saver);
    plan.saverFileName = Windows1252ToUtf8(saver);
    char number[ThousandsTextSize];
    FormatThousands(static_cast<uint32_t>(std::min<uint64_t>(plan.requiredBytes, UINT32_MAX)),
                    number);
    char windows[NamePathSize];
    CopyText(windows, NamePathSize, SingleByte(request.windowsDirectory).c_str());
    std::string upper = UpperAscii(windows);
    AppendSeparator(windows, NamePathSize);
    char level[NamePathSize] = {};
    MakeFolderDisplayName(module.c_str(), level, NamePathSize);
    plan.caption = Compose(InstallCaption, name);
    plan.confirmation = Compose(ConfirmText, saver, name, upper, number);
    plan.finish = Compose(FinishText, windows, level);
}

}  // namespace

bool InstallPlan::Refuses(bool force) const {
    return std::any_of(diagnostics.begin(), diagnostics.end(), [&](const Diagnostic& d) {
        return d.severity == Severity::Fatal || (d.severity == Severity::Error && !force);
    });
}

InstallPlan PlanInstallation(const AuthoringRequest& given) {
    AuthoringRequest request = given;
    if (request.installerName.empty())
        request.installerName = DefaultInstallerName(request.displayName);
    InstallPlan plan;
    plan.installerName = request.installerName;
    Findings findings;
    const std::string modulePath = request.modulePath.empty()
                                       ? DownloadedModulePath(request.installerName)
                                       : request.modulePath;
    for (const AuthoringInput& input : request.inputs) plan.requiredBytes += input.size.value_or(0);
    CheckInputs(request, findings);
    CheckSameContent(request, findings);
    CheckNames(request, modulePath, plan, findings);
    if (plan.requiredBytes >= PayloadSizeLimit)
        findings.Add("tooLarge", Severity::Fatal, Subject::Request, -1,
                     {{"bytes", std::to_string(plan.requiredBytes)}});
    ComposeTexts(request, modulePath, plan, findings);
    plan.diagnostics = findings.Sorted();
    return plan;
}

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
    const std::string modulePath = DownloadedModulePath(name);
    if (base.empty())
        return "Bildschirmschoner.exe";
    for (const std::string& made : {name, SaverFileName(modulePath), FolderBase(modulePath)})
        if (CheckWindowsName(made))
            return "Bildschirmschoner.exe";
    return name;
}

std::string DownloadedModulePath(const std::string& installerName) {
    return "C:\\Downloads\\" + installerName;
}

std::optional<Diagnostic> CheckCaption(const std::string& caption, int index) {
    SlideShowSettings one;
    one.captions[0] = caption;
    const std::string kept =
        ParseSlideShowSettings(WriteSlideShowSettings(one)).settings.captions[0];
    if (kept == caption)
        return std::nullopt;
    const bool lineBreaks = caption.find_first_of("\r\n") != std::string::npos;
    const bool cut = kept.size() < caption.size() && caption.size() > SlideShowCaptionMax;
    const char* change = lineBreaks && cut ? "lineBreaksAndCut"
                         : lineBreaks      ? "lineBreaks"
                         : cut             ? "cut"
                                           : "trimmed";
    return Diagnostic{"captionChanged",
                      Severity::Warning,
                      Subject::Input,
                      index,
                      {{"change", change},
                       {"bytes", std::to_string(kept.size())},
                       {"max", std::to_string(SlideShowCaptionMax)}}};
}

}  // namespace veltrane
