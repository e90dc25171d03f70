// `veltrane extract`: writes an installer's files under a folder, with the
// names the installer gives them.
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/entry_selection.h"
#include "cli/entry_walk.h"
#include "cli/installer_view.h"
#include "hostos/file.h"
#include "hostos/file_names.h"
#include "package/extraction_plan.h"
#include "package/output_folder.h"

namespace veltrane {

const char* const ExtractUsage =
    "Usage: veltrane extract [-d DIR] [-e ENTRY]... [--overwrite | --skip-existing]\n"
    "                        [--force] [-q] INSTALLER...\n"
    "       veltrane extract --stdout -e ENTRY [--force] INSTALLER\n"
    "\n"
    "Writes the saver file into DIR and the data files into a folder named after\n"
    "the installer inside DIR, with the names the installer gives them; several\n"
    "installers share DIR, each with its own names. Nothing is written outside DIR\n"
    "and no symbolic link is followed below it. Every intact entry is written even\n"
    "when others are damaged (the exit status is 2 then). When the PE checksum\n"
    "shows the file was changed after packing, no entry can be trusted and nothing\n"
    "is written without --force; nor is an entry whose data area overlaps\n"
    "another's (a writer never lays them out so). With several installers the exit\n"
    "status is the gravest.\n"
    "\n"
    "Options:\n"
    "  -d, --dir DIR    the folder to write into (default: the current folder)\n"
    "  -e, --entry ENTRY  write only these entries (repeatable): an index (3), a\n"
    "                   range (2-5, 2-), or a pattern over the installed name\n"
    "                   ('*.BMP', 'Sea.World/FILE00*'; letters of either case); a\n"
    "                   selector that matches nothing is an error (status 1)\n"
    "  -O, --stdout     write the one selected entry's bytes to standard output\n"
    "                   and nothing else there; refused when more than one entry\n"
    "                   is selected or standard output is a terminal. A damaged\n"
    "                   entry leaves its bytes incomplete, with status 2\n"
    "      --overwrite  replace existing files (atomically); without it or\n"
    "                   --skip-existing an existing file stays as it is and is\n"
    "                   reported, exit status 4 when nothing else went wrong\n"
    "      --skip-existing  keep existing files as they are, without an error\n"
    "      --force      write what expands even from a file whose checksum fails,\n"
    "                   and entries whose data areas overlap\n"
    "  -q, --quiet      print nothing but errors\n"
    "  -v, --verbose    say why a file is not a Veltrane installer\n"
    "  -h, --help       show this help\n";

namespace {

struct ExtractOptions {
    std::optional<std::string> dir;
    bool quiet = false, overwrite = false, skipExisting = false, force = false, verbose = false;
    bool toStdout = false;
};

// Extracts the selected entries of one installer; returns its exit code.
int ExtractOne(const std::string& path, const ExtractOptions& options, EntrySelection& selection) {
    const bool quiet = options.quiet || options.toStdout;
    const bool force = options.force;
    int exitCode = ExitOk;
    auto view = OpenGivenInstaller(path, options.verbose, &exitCode);
    if (!view)
        return exitCode;
    const InstallerCatalogue& catalogue = view->catalogue;
    const std::string& installer = view->path;

    bool allMatched = true;
    const SelectedEntries chosen = SelectEntries(*view, selection, &allMatched);
    if (options.toStdout && chosen.count > 1) {
        PrintError(installer + ": --stdout writes one entry, and " +
                   std::to_string(chosen.count) + " are selected; choose one with -e");
        return ExitUsage;
    }
    if (options.toStdout && chosen.count == 0 && allMatched) {
        PrintError(installer + ": the installer has no entries to write");
        return ExitUsage;
    }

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
    // The entry that replaces `p` on Windows among those written now: an
    // entry left out does not replace the one before it.
    auto replacedBy = [&](const PlannedEntry& p) {
        std::optional<uint32_t> by = p.replacedBy;
        while (by && !chosen.Has(*by))
            by = plan.entries[*by].replacedBy;
        return by;
    };
    bool anyInDataFolder = false;
    for (const PlannedEntry& p : plan.entries) {
        if (!chosen.Has(p.index))
            continue;
        anyInDataFolder = anyInDataFolder || p.inDataFolder;
        const CatalogueEntry& e = catalogue.entries[p.index];
        if (auto by = replacedBy(p); by && !options.toStdout)
            PrintWarning(installer + ": " + EntryLabel(*view, e) + " and " +
                         EntryLabel(*view, catalogue.entries[*by]) +
                         " are the same file on Windows; only entry " + std::to_string(*by) +
                         " is written");
        if (p.windowsProblem && !options.toStdout)
            PrintWarning(installer + ": " + EntryLabel(*view, e) +
                         ": Windows cannot create this file (" + *p.windowsProblem + ")");
    }
    if (plan.folderProblem && anyInDataFolder && !options.toStdout)
        PrintWarning(installer + ": the data folder \"" + Printable(plan.folderBase) +
                     "\" cannot be created on Windows (" + *plan.folderProblem + ")");

    std::optional<OutputFolder> root;
    if (writeFiles && !options.toStdout && chosen.count != 0) {
        auto opened = OutputFolder::Open(PathFromUtf8(options.dir.value_or(".")));
        if (!opened) {
            PrintError(opened.error);
            return ExitDamaged;
        }
        root = std::move(*opened);
    }
    std::optional<OutputFolder> dataFolder;
    std::string dataFolderError;

    Progress progress(options.quiet);
    int refused = 0, kept = 0;  // existing files not replaced
    auto extract = [&](const CatalogueEntry& e, const ExpandInto& expand) -> std::optional<Fault> {
        const PlannedEntry p = plan.entries[e.index];
        auto discard = [](const uint8_t*, int32_t) { return true; };
        // Overlapping data areas are damage (reported by the walk); such an
        // entry is written only when forced.
        const bool overlapHeld = e.overlaps != NoEntry && !force;
        if (!chosen.Has(e.index) || !p.intact || !writeFiles || overlapHeld) {
            // Expanded all the same: the decoder's window carries over from
            // entry to entry as in the installer, and damage is still worth
            // reporting.
            return expand(discard);
        }
        if (options.toStdout) {
            Status writeStatus;
            File out = File::StandardOutput();
            std::optional<Fault> fault = expand([&](const uint8_t* data, int32_t count) {
                writeStatus = out.Write(data, static_cast<size_t>(count));
                return bool(writeStatus);
            });
            if (fault && fault->kind == FaultKind::Output)
                fault->message = "standard output: cannot write: " + writeStatus.error;
            return fault;
        }
        if (replacedBy(p))
            return expand(discard);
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
        Status written = folder->WriteFile(p.name, options.overwrite, [&](File& file) {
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
                    fault->message = Utf8Path(folder->Path() / PathFromUtf8(p.name)) +
                                     ": cannot write: " + writeStatus.error;
                    break;
            }
            return Status::Fail(fault->message);
        }, &existed);
        if (fault)
            return fault;
        if (existed) {
            // Kept as it is: expanded all the same, for the decoder's window
            // and for damage; a refusal is no fault of the installer.
            if (auto damage = expand(discard))
                return damage;
            if (options.skipExisting) {
                ++kept;
                return std::nullopt;
            }
            progress.Clear();
            PrintError(written.error.empty() ? Utf8Path(folder->Path() / PathFromUtf8(p.name)) + ": exists"
                                             : written.error);
            ++refused;
            return std::nullopt;
        }
        if (!written)
            return Fault{FaultKind::Output, written.error};
        if (!quiet) {
            progress.Clear();
            std::printf("%s\n", Printable(Utf8Path(folder->Path() / PathFromUtf8(p.name))).c_str());
        }
        return std::nullopt;
    };
    if (chosen.count != 0)
        faults += WalkEntries(*view, progress, "extracting", "; not written",
                              force ? "; written all the same (--force)"
                                    : "; not written (--force writes it)",
                              extract, selection.SelectsAll() ? NoEntry : chosen.last);
    if (kept != 0 && !quiet)
        PrintWarning(installer + ": " + std::to_string(kept) + " existing file" +
                     (kept == 1 ? "" : "s") + " kept as " + (kept == 1 ? "it was" : "they were") +
                     " (--skip-existing)");
    if (faults != 0)
        return ExitDamaged;
    if (!allMatched)
        return ExitUsage;
    return refused == 0 ? ExitOk : ExitExists;
}

}  // namespace

int RunExtract(const std::vector<std::string>& args) {
    ExtractOptions options;
    std::vector<std::string> paths, selectors;
    std::optional<int> ended = ScanReadingCommand(
        args,
        {{"dir", 'd', true},
         {"entry", 'e', true},
         {"stdout", 'O', false},
         {"overwrite", 0, false},
         {"skip-existing", 0, false},
         {"force", 0, false},
         {"quiet", 'q', false},
         {"verbose", 'v', false},
         {"help", 'h', false}},
        "extract", ExtractUsage, &paths, [&](const Argument& a) -> std::optional<int> {
            if (a.name == "quiet")
                options.quiet = true;
            else if (a.name == "overwrite")
                options.overwrite = true;
            else if (a.name == "skip-existing")
                options.skipExisting = true;
            else if (a.name == "force")
                options.force = true;
            else if (a.name == "verbose")
                options.verbose = true;
            else if (a.name == "stdout")
                options.toStdout = true;
            else if (a.name == "entry")
                selectors.push_back(a.value);
            else if (a.name == "dir") {
                if (options.dir)
                    return PrintUsageError("extract", "option --dir given twice");
                options.dir = a.value;
            }
            return std::nullopt;
        });
    if (ended)
        return *ended;
    if (options.overwrite && options.skipExisting)
        return PrintUsageError("extract", "--overwrite and --skip-existing exclude each other");
    auto selection = EntrySelection::Parse(selectors);
    if (!selection)
        return PrintUsageError("extract", selection.error);
    if (!CheckInstallerPaths(paths, "extract"))
        return ExitUsage;
    if (options.toStdout) {
        if (paths.size() != 1 || options.dir || options.overwrite || options.skipExisting)
            return PrintUsageError(
                "extract", paths.size() != 1
                               ? "--stdout writes one entry of one installer"
                               : "--stdout writes no files; --dir, --overwrite and "
                                 "--skip-existing do not go with it");
        if (StdoutIsTerminal())
            return PrintUsageError("extract",
                                   "standard output is a terminal; --stdout writes an entry's raw "
                                   "bytes, so redirect it to a file or a pipe");
    }
    return ForEachInstaller(paths, [&](const std::string& path) {
        return ExtractOne(path, options, *selection);
    });
}

}  // namespace veltrane
