// Opening installers for the reading commands.
#include "tool/cli/installer_view.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tool/cli/console.h"
#include "tool/cli/entry_selection.h"
#include "tool/hostos/file_names.h"
#include "tool/package/target_names.h"

namespace veltrane {

Result<InstallerView> OpenInstaller(const std::string& path, bool verbose, FileKind* kind) {
    InstallerView view;
    view.path = path;
    view.fileName = Utf8Path(PathFromUtf8(path).filename());
    view.modulePath = ModulePathOf(PathFromUtf8(path));
    auto file = MappedFile::Open(PathFromUtf8(path));
    if (!file) {
        if (kind)
            *kind = FileKind::Unreadable;
        return Fail(file.error);
    }
    view.file = std::move(*file);
    InstallerVerdict verdict = JudgeInstaller(view.file);
    if (kind)
        *kind = verdict.kind;
    const Diagnostic& first = verdict.diagnostics.empty() ? Diagnostic{} : verdict.diagnostics[0];
    if (verdict.verdict == "notInstaller")
        return Fail(path + ": not a Veltrane installer" +
                    (verbose ? ": " + first.Param("detail") : std::string(" (-v says why)")));
    if (verdict.verdict == "bareStub")
        return Fail(path + ": a stub without a payload");
    if (!verdict.catalogue)
        return Fail(path + ": " + first.Param("detail"));
    view.catalogue = std::move(*verdict.catalogue);
    view.checksum = verdict.checksum;
    view.diagnostics = std::move(verdict.diagnostics);
    return Result<InstallerView>::Ok(std::move(view));
}

bool CheckInstallerPaths(const std::vector<std::string>& paths, const char* command) {
    if (!paths.empty())
        return true;
    PrintUsageError(command, "no installer given");
    return false;
}

namespace {

bool LooksLikeSelector(const std::string& argument) {
    std::error_code error;
    if (std::filesystem::exists(PathFromUtf8(argument), error) || error)
        return false;
    auto selector = ParseSelector(argument);
    if (!selector)
        return false;
    if (selector->kind != EntrySelector::Kind::Pattern ||
        argument.find_first_of("*?[") != std::string::npos)
        return true;
    // A missing installer more likely ends in .exe than an installed name;
    // one with a folder in it matches no entry's name either.
    std::string lower = argument;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !lower.ends_with(".exe") && argument.find('/') == std::string::npos &&
           argument.find('\\') == std::string::npos;
}

}  // namespace

void HintSelector(const std::string& argument) {
    if (LooksLikeSelector(argument))
        std::fprintf(stderr, "veltrane: (every argument is an installer; to choose entries, give "
                             "them with -e: -e '%s')\n",
                     Printable(argument).c_str());
}

std::optional<int> ScanReadingCommand(
    const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
    const char* command, const char* usage, std::vector<std::string>* paths,
    const std::function<std::optional<int>(const Argument&)>& option) {
    auto scanned = ScanArguments(args, specs);
    if (!scanned)
        return PrintUsageError(command, scanned.error);
    for (const Argument& a : *scanned) {
        if (!a.isOption) {
            paths->push_back(a.value);
        } else if (a.name == "help") {
            std::fputs(usage, stdout);
            return ExitOk;
        } else if (std::optional<int> exit = option(a)) {
            return exit;
        }
    }
    return std::nullopt;
}

int ForEachInstaller(const std::vector<std::string>& paths,
                     const std::function<int(const std::string&)>& one) {
    int exit = ExitOk;
    for (size_t i = 0; i < paths.size(); ++i) {
        const int itsExit = one(paths[i]);
        exit = GraverExit(exit, itsExit);
        if (i != 0)
            HintSelector(paths[i]);
        FlushStandardOutput();
    }
    return exit;
}

std::optional<InstallerView> OpenGivenInstaller(const std::string& path, bool verbose,
                                                int* exitCode, FileKind* kind,
                                                std::string* problem) {
    FileKind found = FileKind::Installer;
    auto view = OpenInstaller(path, verbose, &found);
    if (kind)
        *kind = found;
    if (!view) {
        PrintError(view.error);
        *exitCode = found == FileKind::Installer || found == FileKind::Unreadable
                        ? ExitDamaged
                        : ExitNotInstaller;
        if (problem)  // without the path that starts the message
            *problem = view.error.compare(0, path.size() + 2, path + ": ") == 0
                           ? view.error.substr(path.size() + 2)
                           : view.error;
        return std::nullopt;
    }
    *exitCode = ExitOk;
    return std::move(*view);
}

std::string EntryPath(const InstallerView& view, const CatalogueEntry& entry) {
    return EntryRelativePath(view.modulePath, entry.index, view.catalogue.header.firstFileNumber,
                             entry.record);
}

namespace {

std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

std::string ChecksumProblem(const InstallerView& view) {
    if (view.checksum.state != ChecksumState::Mismatch)
        return {};
    return "PE checksum check failed: the header says " + Hex32(view.checksum.stored) +
           ", the file sums to " + Hex32(view.checksum.computed) +
           "; the file was changed after it was packed";
}

std::string ChecksumText(const ChecksumCheck& check) {
    switch (check.state) {
        case ChecksumState::Unknown:
            return "unknown (the file's PE headers are damaged or cut short)";
        case ChecksumState::Absent:
            return "absent";
        case ChecksumState::Valid:
            return "valid (" + Hex32(check.stored) + ")";
        case ChecksumState::Mismatch:
            return "MISMATCH (the header says " + Hex32(check.stored) + ", the file sums to " +
                   Hex32(check.computed) + ")";
    }
    return {};
}

std::string EntryLabel(const InstallerView& view, const CatalogueEntry& entry) {
    return "entry " + std::to_string(entry.index) + " (" + EntryPath(view, entry) + ")";
}

std::string OverlapProblem(const InstallerView& view, const CatalogueEntry& entry) {
    return EntryLabel(view, entry) + ": data area overlaps that of " +
           EntryLabel(view, view.catalogue.entries[entry.overlaps]) +
           "; a writer never lays out entries so";
}

int PrintReadingProblems(InstallerView& view, const std::string& checksumAftermath) {
    std::vector<Diagnostic> found = view.diagnostics;
    if (view.file.WasCut() && (found.empty() || found[0].code != "cut"))
        found.insert(found.begin(), Diagnostic{"cut", Severity::Error, Subject::Request, -1, {}});
    for (const Diagnostic& d : found) {
        std::string problem;
        if (d.code == "cut") {
            problem = CutShortProblem;
            view.cutReported = true;
        } else if (d.code == "checksumMismatch") {
            problem = ChecksumProblem(view) + checksumAftermath;
        } else if (d.code == "overlapping") {
            problem = "the data areas of " + d.Param("count") +
                      " entries overlap; a writer never lays out entries so";
        } else {
            problem = CatalogueProblem(view);
        }
        PrintError(view.path + ": " + problem);
    }
    return static_cast<int>(found.size());
}

std::string CatalogueProblem(const InstallerView& view) {
    const InstallerCatalogue& c = view.catalogue;
    uint32_t index = c.summary.faultIndex;
    switch (c.status) {
        case CatalogueOk:
            // The installer would install nothing, yet report success.
            if (c.entries.empty())
                return "catalogue: no entries (the first record is the terminator); the "
                       "installer installs nothing";
            return {};
        case CatalogueNoTerminator:
            return "catalogue: the file ends before the terminator, after " +
                   std::to_string(index) + " entries";
        case CatalogueTotalTooLarge:
            return "catalogue: installed sizes reach 2^31 bytes or more by entry " +
                   std::to_string(index);
        case CatalogueHeaderOutsideFile:
        case CatalogueReadFailed:
            return std::string("catalogue: ") + CatalogueStatusText(c.status);
        default:
            if (index < c.entries.size())
                return EntryLabel(view, c.entries[index]) + ": " + CatalogueStatusText(c.status);
            return "terminator: " + std::string(CatalogueStatusText(c.status));
    }
}

}  // namespace veltrane
