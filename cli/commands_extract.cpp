// `veltrane extract`: writes an installer's files under a folder, with the
// names the installer gives them.
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/entry_walk.h"
#include "cli/installer_view.h"
#include "hostos/file.h"
#include "hostos/file_names.h"
#include "package/extraction_plan.h"
#include "package/output_folder.h"

namespace veltrane::cli {

const char* const ExtractUsage =
    "Usage: veltrane extract [-d DIR] [--overwrite | --skip-existing] [--force] [-q]\n"
    "                        INSTALLER\n"
    "\n"
    "Writes the saver file into DIR and the data files into a folder named after\n"
    "the installer inside DIR, with the names the installer gives them. Nothing is\n"
    "written outside DIR and no symbolic link is followed below it. Every intact\n"
    "entry is written even when others are damaged (the exit status is 2 then).\n"
    "When the PE checksum shows the file was changed after packing, no entry can be\n"
    "trusted and nothing is written without --force; nor is an entry whose data\n"
    "area overlaps another's (a writer never lays them out so).\n"
    "\n"
    "Options:\n"
    "  -d, --dir DIR    the folder to write into (default: the current folder)\n"
    "      --overwrite  replace existing files (atomically); without it or\n"
    "                   --skip-existing an existing file stays as it is and is\n"
    "                   reported, exit status 4 when nothing else went wrong\n"
    "      --skip-existing  keep existing files as they are, without an error\n"
    "      --force      write what expands even from a file whose checksum fails,\n"
    "                   and entries whose data areas overlap\n"
    "  -q, --quiet      print nothing but errors\n"
    "  -v, --verbose    say why a file is not a Veltrane installer\n"
    "  -h, --help       show this help\n";

int RunExtract(const std::vector<std::string>& args) {
    auto scanned = ScanArguments(
        args,
        {{"dir", 'd', true},
         {"overwrite", 0, false},
         {"skip-existing", 0, false},
         {"force", 0, false},
         {"quiet", 'q', false},
         {"verbose", 'v', false},
         {"help", 'h', false}});
    if (!scanned) {
        PrintError(scanned.error);
        return ExitUsage;
    }
    bool quiet = false, overwrite = false, skipExisting = false, force = false, verbose = false;
    std::optional<std::string> dir;
    std::vector<std::string> paths;
    for (const Argument& a : *scanned) {
        if (!a.isOption)
            paths.push_back(a.value);
        else if (a.name == "help") {
            std::fputs(ExtractUsage, stdout);
            return ExitOk;
        } else if (a.name == "quiet")
            quiet = true;
        else if (a.name == "overwrite")
            overwrite = true;
        else if (a.name == "skip-existing")
            skipExisting = true;
        else if (a.name == "force")
            force = true;
        else if (a.name == "verbose")
            verbose = true;
        else if (a.name == "dir") {
            if (dir) {
                PrintError("option --dir given twice");
                return ExitUsage;
            }
            dir = a.value;
        }
    }
    if (overwrite && skipExisting) {
        PrintError("--overwrite and --skip-existing exclude each other");
        return ExitUsage;
    }
    int exitCode = ExitOk;
    auto view = OpenSoleInstaller(paths, "extract", &exitCode, {verbose, false});
    if (!view)
        return exitCode;
    const InstallerCatalogue& catalogue = view->catalogue;
    const std::string& installer = view->path;

    int faults = 0;
    // A failed checksum names no entry: any of them may be the changed one.
    bool writeFiles = true;
    if (std::string checksum = ChecksumProblem(*view); !checksum.empty()) {
        writeFiles = force;
        PrintError(installer + ": " + checksum +
                   (force ? "; writing all the same (--force)"
                          : "; nothing is written (--force writes it all the same)"));
        ++faults;
    }
    if (std::string problem = CatalogueProblem(*view); !problem.empty()) {
        PrintError(installer + ": " + problem);
        ++faults;
    }

    const ExtractionPlan plan = PlanExtraction(view->modulePath, catalogue);
    for (const PlannedEntry& p : plan.entries) {
        const CatalogueEntry& e = catalogue.entries[p.index];
        if (p.replacedBy)
            PrintWarning(installer + ": " + EntryLabel(*view, e) + " and " +
                         EntryLabel(*view, catalogue.entries[*p.replacedBy]) +
                         " are the same file on Windows; only entry " +
                         std::to_string(*p.replacedBy) + " is written");
        if (p.windowsProblem)
            PrintWarning(installer + ": " + EntryLabel(*view, e) +
                         ": Windows cannot create this file (" + *p.windowsProblem + ")");
    }
    if (plan.folderProblem)
        PrintWarning(installer + ": the data folder \"" + Printable(plan.folderBase) +
                     "\" cannot be created on Windows (" + *plan.folderProblem + ")");

    std::optional<OutputFolder> root;
    if (writeFiles) {
        auto opened = OutputFolder::Open(hostos::PathFromUtf8(dir.value_or(".")));
        if (!opened) {
            PrintError(opened.error);
            return ExitDamaged;
        }
        root = std::move(*opened);
    }
    std::optional<OutputFolder> dataFolder;
    std::string dataFolderError;

    Progress progress(quiet);
    int refused = 0, kept = 0;  // existing files not replaced
    auto extract = [&](const CatalogueEntry& e, const ExpandInto& expand) -> std::optional<Fault> {
        const PlannedEntry p = plan.entries[e.index];
        // Overlapping data areas are damage (reported by the walk); such an
        // entry is written only when forced.
        const bool overlapHeld = e.overlaps != NoEntry && !force;
        if (!p.Written() || !writeFiles || overlapHeld) {
            // Expanded all the same: the decoder's window carries over from
            // entry to entry as in the installer, and damage is still worth
            // reporting.
            return expand([](const uint8_t*, int32_t) { return true; });
        }
        const OutputFolder* folder = &*root;
        if (p.inDataFolder) {
            if (!dataFolder && dataFolderError.empty()) {
                auto opened = root->Subfolder(plan.folderBase);
                if (opened)
                    dataFolder = std::move(*opened);
                else
                    dataFolderError = opened.error;
            }
            if (!dataFolder)
                return Fault{FaultKind::Entry,
                             EntryLabel(*view, e) + ": not written: " + dataFolderError};
            folder = &*dataFolder;
        }
        std::optional<Fault> fault;
        bool existed = false;
        Status written = folder->WriteFile(
            p.name, overwrite,
            [&](hostos::File& file) {
                Status writeStatus;
                fault = expand([&](const uint8_t* data, int32_t count) {
                    writeStatus = file.Write(data, static_cast<size_t>(count));
                    return bool(writeStatus);
                });
                if (!fault)
                    return Status::Ok();
                switch (fault->kind) {
                    case FaultKind::Entry:
                        fault->message += "; not written";
                        break;
                    case FaultKind::Installer:
                        fault->message += "; " + p.name + " is not written";
                        break;
                    case FaultKind::Output:
                        fault->message =
                            hostos::Utf8Path(folder->Path() / hostos::PathFromUtf8(p.name)) +
                            ": cannot write: " + writeStatus.error;
                        break;
                }
                return Status::Fail(fault->message);
            },
            &existed);
        if (fault)
            return fault;
        if (existed) {
            // Kept as it is: expanded all the same, for the decoder's window
            // and for damage; a refusal is no fault of the installer.
            if (auto damage = expand([](const uint8_t*, int32_t) { return true; }))
                return damage;
            if (skipExisting) {
                ++kept;
                return std::nullopt;
            }
            progress.Clear();
            PrintError(written.error.empty()
                           ? hostos::Utf8Path(folder->Path() / hostos::PathFromUtf8(p.name)) +
                                 ": exists"
                           : written.error);
            ++refused;
            return std::nullopt;
        }
        if (!written)
            return Fault{FaultKind::Output, written.error};
        if (!quiet) {
            progress.Clear();
            std::printf(
                "%s\n",
                Printable(hostos::Utf8Path(folder->Path() / hostos::PathFromUtf8(p.name))).c_str());
        }
        return std::nullopt;
    };
    faults += WalkEntries(*view, progress, "extracting", "; not written",
                          force ? "; written all the same (--force)"
                                : "; not written (--force writes it)",
                          extract);
    if (kept != 0 && !quiet)
        PrintWarning(std::to_string(kept) + " existing file" + (kept == 1 ? "" : "s") +
                     " kept as " + (kept == 1 ? "it was" : "they were") + " (--skip-existing)");
    if (faults != 0)
        return ExitDamaged;
    return refused == 0 ? ExitOk : ExitExists;
}

}  // namespace veltrane::cli
