// `veltrane extract`: writes an installer's files under a folder, with the
// names the installer gives them.
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "tool/cli/arguments.h"
#include "tool/cli/commands.h"
#include "tool/cli/console.h"
#include "tool/cli/entry_selection.h"
#include "tool/cli/entry_walk.h"
#include "tool/cli/installer_view.h"
#include "tool/hostos/file.h"
#include "tool/hostos/file_names.h"
#include "tool/package/extraction_plan.h"
#include "tool/package/output_folder.h"

namespace veltrane {

const char* const ExtractUsage =
    "Usage: veltrane extract [-d DIR] [-e ENTRY]... [--exclude ENTRY]...\n"
    "                        [--collisions POLICY] [--force] [-q] INSTALLER...\n"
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
    "      --exclude ENTRY  leave out these entries (repeatable; the same forms)\n"
    "                   from those chosen; one that matches nothing is an error,\n"
    "                   as for -e\n"
    "  -O, --stdout     write the one selected entry's bytes to standard output\n"
    "                   and nothing else there; refused when more than one entry\n"
    "                   is selected or standard output is a terminal. A damaged\n"
    "                   entry leaves its bytes incomplete, with status 2\n"
    "      --collisions POLICY  what to do where a file (or folder) of an\n"
    "                   entry's name exists: error (the default) keeps it and\n"
    "                   reports it, exit status 4 when nothing else went wrong;\n"
    "                   overwrite replaces a file (atomically); skip keeps it\n"
    "                   without an error; rename writes the entry as NAME_1.EXT\n"
    "                   (NAME_2.EXT, ...: the first name that is free and no\n"
    "                   other entry's), saying so on stderr\n"
    "      --overwrite  the same as --collisions overwrite\n"
    "      --skip-existing  the same as --collisions skip\n"
    "      --force      write what expands even from a file whose checksum fails,\n"
    "                   and entries whose data areas overlap\n"
    "  -q, --quiet      print nothing but warnings and errors\n"
    "  -v, --verbose    say why a file is not a Veltrane installer\n"
    "  -h, --help       show this help\n";

namespace {

// What extract does where an entry's name is taken.
enum class Collisions { Error, Overwrite, Skip, Rename };

struct ExtractOptions {
    std::optional<std::string> dir;
    Collisions collisions = Collisions::Error;
    std::optional<std::string> collisionsGiven;  // as given, for messages
    bool quiet = false, force = false, verbose = false;
    bool toStdout = false;
};

// Sets the policy of --collisions VALUE, or of the option that stands for
// one (--overwrite, --skip-existing); fails with a usage message.
Status SetCollisions(ExtractOptions& options, const Argument& a) {
    static const std::pair<const char*, Collisions> words[] = {
        {"error", Collisions::Error},
        {"overwrite", Collisions::Overwrite},
        {"skip", Collisions::Skip},
        {"rename", Collisions::Rename},
    };
    const std::string word = a.name == "overwrite"       ? "overwrite"
                             : a.name == "skip-existing" ? "skip"
                                                         : a.value;
    const std::string given = a.name == "collisions" ? "--collisions " + a.value : "--" + a.name;
    for (const auto& [text, policy] : words) {
        if (word != text)
            continue;
        if (options.collisionsGiven && options.collisions != policy)
            return Fail(*options.collisionsGiven + " and " + given + " exclude each other");
        options.collisions = policy;
        options.collisionsGiven = given;
        return Status::Ok();
    }
    return Fail("--collisions must be error, overwrite, skip or rename, not \"" + a.value + "\"");
}

// The extraction of one installer's chosen entries: where each goes, what
// is written, kept or refused, and what is said on the way.
class Extraction {
  public:
    Extraction(const InstallerView& view, const ExtractOptions& options,
               const SelectedEntries& chosen, bool writeFiles)
        : view_(view),
          options_(options),
          chosen_(chosen),
          writeFiles_(writeFiles),
          plan_(PlanExtraction(view.modulePath, view.catalogue)),
          progress_(options.quiet) {}

    // Warns of chosen entries that Windows cannot create or that land on one
    // file there (--stdout writes no names and says nothing of them).
    void WarnAboutNames() const {
        if (options_.toStdout)
            return;
        const std::string& installer = view_.path;
        const auto& entries = view_.catalogue.entries;
        bool anyInDataFolder = false;
        for (const PlannedEntry& p : plan_.entries) {
            if (!chosen_.Has(p.index))
                continue;
            anyInDataFolder = anyInDataFolder || p.inDataFolder;
            if (auto by = ReplacedBy(p))
                PrintWarning(installer + ": " + EntryLabel(view_, entries[p.index]) + " and " +
                             EntryLabel(view_, entries[*by]) +
                             " are the same file on Windows; only entry " + std::to_string(*by) +
                             " is written");
            if (p.windowsProblem)
                PrintWarning(installer + ": " + EntryLabel(view_, entries[p.index]) +
                             ": Windows cannot create this file (" + *p.windowsProblem + ")");
        }
        if (plan_.folderProblem && anyInDataFolder)
            PrintWarning(installer + ": the data folder \"" + Printable(plan_.folderBase) +
                         "\" cannot be created on Windows (" + *plan_.folderProblem + ")");
    }

    // Opens the folder to write into, when files are written at all.
    Status OpenOutput() {
        if (!writeFiles_ || options_.toStdout || chosen_.count == 0)
            return Status::Ok();
        auto opened = OutputFolder::Open(PathFromUtf8(options_.dir.value_or(".")));
        if (!opened)
            return Status::Fail(opened.error);
        root_ = std::move(*opened);
        // Whatever name leads to it, the installer is never written over.
        if (const std::optional<FileId>& installer = view_.file.Identity())
            root_->Keep(*installer);
        return Status::Ok();
    }

    // Expands the entries up to the last chosen one (the decoder's window
    // carries over) and writes the chosen ones; returns the faults.
    int Run(bool selectsAll) {
        if (chosen_.count == 0)
            return 0;
        return WalkEntries(
            view_, progress_, "extracting", "; not written",
            options_.force ? "; written all the same (--force)" : "; not written (--force writes it)",
            [this](const CatalogueEntry& e, const ExpandInto& expand) { return Extract(e, expand); },
            selectsAll ? NoEntry : chosen_.last, selectsAll ? nullptr : &chosen_.selected);
    }

    int Kept() const { return kept_; }        // existing files kept (--collisions skip)
    int Refused() const { return refused_; }  // existing files that stopped an entry

  private:
    // The entry that replaces `p` on Windows among those written now: an
    // entry left out does not replace the one before it.
    std::optional<uint32_t> ReplacedBy(const PlannedEntry& p) const {
        std::optional<uint32_t> by = p.replacedBy;
        while (by && !chosen_.Has(*by))
            by = plan_.entries[*by].replacedBy;
        return by;
    }

    // Expanded all the same where nothing is written: the decoder's window
    // carries over from entry to entry as in the installer, and damage is
    // still worth reporting.
    static std::optional<Fault> Discard(const ExpandInto& expand) {
        return expand([](const uint8_t*, int32_t) { return true; });
    }

    std::optional<Fault> Extract(const CatalogueEntry& e, const ExpandInto& expand) {
        const PlannedEntry& p = plan_.entries[e.index];
        // Overlapping data areas are damage (reported by the walk); such an
        // entry is written only when forced.
        const bool overlapHeld = e.overlaps != NoEntry && !options_.force;
        if (!chosen_.Has(e.index) || !p.intact || !writeFiles_ || overlapHeld)
            return Discard(expand);
        if (options_.toStdout)
            return ToStandardOutput(expand);
        if (ReplacedBy(p))
            return Discard(expand);
        return ToFile(e, p, expand);
    }

    std::optional<Fault> ToStandardOutput(const ExpandInto& expand) {
        Status writeStatus;
        File out = File::StandardOutput();
        std::optional<Fault> fault = expand([&](const uint8_t* data, int32_t count) {
            // Once the installer is cut short underneath, what is read from
            // it is zeros, not its content: the output stops before them
            // (the walk then reports the cut).
            if (view_.file.WasCut())
                return false;
            writeStatus = out.Write(data, static_cast<size_t>(count));
            return bool(writeStatus);
        });
        if (fault && fault->kind == FaultKind::Output)
            fault->message = "standard output: cannot write: " + writeStatus.error;
        return fault;
    }

    // The folder an entry goes into: the output folder, or the data folder
    // in it (made once, when the first entry needs it).
    Result<const OutputFolder*> FolderOf(const PlannedEntry& p) {
        if (!p.inDataFolder)
            return Result<const OutputFolder*>::Ok(&*root_);
        if (!dataFolder_ && dataFolderError_.empty()) {
            auto opened = root_->Subfolder(plan_.folderBase);
            if (opened)
                dataFolder_ = std::move(*opened);
            else
                dataFolderError_ = opened.error;
        }
        if (!dataFolder_)
            return Fail(dataFolderError_);
        return Result<const OutputFolder*>::Ok(&*dataFolder_);
    }

    std::optional<Fault> ToFile(const CatalogueEntry& e, const PlannedEntry& p,
                                const ExpandInto& expand) {
        auto folderOf = FolderOf(p);
        if (!folderOf)
            return Fault{FaultKind::Entry,
                         EntryLabel(view_, e) + ": not written: " + folderOf.error};
        const OutputFolder& folder = **folderOf;
        std::string name = p.name;
        if (options_.collisions == Collisions::Rename && folder.Has(name)) {
            std::optional<std::string> free = FreeName(folder, p);
            if (!free) {
                if (auto damage = Discard(expand))
                    return damage;
                return Fault{FaultKind::Output, Utf8Path(folder.Path() / PathFromUtf8(name)) +
                                                    ": exists, and so do the names to rename "
                                                    "it to; not written"};
            }
            name = *free;
        }
        const std::string target = Utf8Path(folder.Path() / PathFromUtf8(name));
        std::optional<Fault> fault;
        bool existed = false, expanded = false;
        Status written = folder.WriteFile(
            name, options_.collisions == Collisions::Overwrite,
            [&](File& file) {
                expanded = true;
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
                        fault->message += "; " + name + " is not written";
                        break;
                    case FaultKind::Output:
                        fault->message = target + ": cannot write: " + writeStatus.error;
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
            if (auto damage = Discard(expand))
                return damage;
            if (options_.collisions == Collisions::Skip) {
                ++kept_;
                return std::nullopt;
            }
            progress_.Clear();
            PrintError(written.error.empty() ? target + ": exists" : written.error);
            ++refused_;
            return std::nullopt;
        }
        if (!written) {
            // Refused before a byte was written (a folder, the installer
            // itself): expanded all the same, for the decoder's window.
            if (!expanded)
                if (auto damage = Discard(expand))
                    return damage;
            return Fault{FaultKind::Output, written.error};
        }
        if (name != p.name) {
            progress_.Clear();
            PrintWarning(Utf8Path(folder.Path() / PathFromUtf8(p.name)) + " exists; " +
                         EntryLabel(view_, e) + " written as " + target +
                         " (--collisions rename)");
        }
        if (!options_.quiet && !options_.toStdout) {
            progress_.Clear();
            std::printf("%s\n", Printable(target).c_str());
        }
        return std::nullopt;
    }

    // The name --collisions rename writes `p` as in `folder`: the first
    // NAME_N.EXT that is neither there nor any other entry's own name.
    std::optional<std::string> FreeName(const OutputFolder& folder, const PlannedEntry& p) const {
        for (unsigned n = 1; n <= MaxRenames; ++n) {
            std::string name = RenamedFileName(p.name, n);
            if (!folder.Has(name) && !plan_.entries.NameTaken(p.inDataFolder, name, p.index))
                return name;
        }
        return std::nullopt;
    }
    static constexpr unsigned MaxRenames = 9999;

    const InstallerView& view_;
    const ExtractOptions& options_;
    const SelectedEntries& chosen_;
    const bool writeFiles_;
    const ExtractionPlan plan_;
    Progress progress_;
    std::optional<OutputFolder> root_;
    std::optional<OutputFolder> dataFolder_;
    std::string dataFolderError_;  // why the data folder could not be made
    int kept_ = 0, refused_ = 0;
};

// Extracts the selected entries of one installer; returns its exit code.
int ExtractOne(const std::string& path, const ExtractOptions& options, EntrySelection& selection) {
    int exitCode = ExitOk;
    auto view = OpenGivenInstaller(path, options.verbose, &exitCode);
    if (!view)
        return exitCode;
    const std::string& installer = view->path;

    bool allMatched = true;
    const SelectedEntries chosen = SelectEntries(*view, selection, &allMatched);
    if (options.toStdout && chosen.count > 1) {
        PrintError(installer + ": --stdout writes one entry, and " +
                   std::to_string(chosen.count) + " are selected; choose one with -e");
        return ExitUsage;
    }
    if (options.toStdout && chosen.count == 0 && allMatched) {
        // Every entry excluded, or an installer without entries, which is
        // damage.
        if (view->catalogue.entries.empty()) {
            PrintError(installer + ": " + CatalogueProblem(*view));
            return ExitDamaged;
        }
        PrintError(installer + ": --stdout writes one entry, and --exclude left out all");
        return ExitUsage;
    }

    // A failed checksum names no entry: any of them may be the changed one.
    const bool writeFiles = view->checksum.state != ChecksumState::Mismatch || options.force;
    int faults =
        PrintReadingProblems(*view, options.force ? "; writing all the same (--force)"
                                                  : "; nothing is written (--force writes it all "
                                                    "the same)");

    Extraction extraction(*view, options, chosen, writeFiles);
    extraction.WarnAboutNames();
    if (Status opened = extraction.OpenOutput(); !opened) {
        PrintError(opened.error);
        return ExitDamaged;
    }
    faults += extraction.Run(selection.SelectsAll());
    if (const int kept = extraction.Kept(); kept != 0 && !options.toStdout)
        PrintWarning(installer + ": " + std::to_string(kept) + " existing file" +
                     (kept == 1 ? "" : "s") + " kept as " + (kept == 1 ? "it was" : "they were") +
                     " (" + options.collisionsGiven.value_or("") + ")");
    if (faults != 0)
        return ExitDamaged;
    if (!allMatched)
        return ExitUsage;
    return extraction.Refused() == 0 ? ExitOk : ExitExists;
}

}  // namespace

int RunExtract(const std::vector<std::string>& args, const ToolContext&) {
    ExtractOptions options;
    std::vector<std::string> paths, selectors, excluded;
    std::optional<int> ended = ScanReadingCommand(
        args,
        {{"dir", 'd', true},
         {"entry", 'e', true},
         {"exclude", 0, true},
         {"stdout", 'O', false},
         {"collisions", 0, true},
         {"overwrite", 0, false},
         {"skip-existing", 0, false},
         {"force", 0, false},
         {"quiet", 'q', false},
         {"verbose", 'v', false},
         {"help", 'h', false}},
        "extract", ExtractUsage, &paths, [&](const Argument& a) -> std::optional<int> {
            if (a.name == "quiet")
                options.quiet = true;
            else if (a.name == "collisions" || a.name == "overwrite" ||
                     a.name == "skip-existing") {
                if (Status set = SetCollisions(options, a); !set)
                    return PrintUsageError("extract", set.error);
            } else if (a.name == "force")
                options.force = true;
            else if (a.name == "verbose")
                options.verbose = true;
            else if (a.name == "stdout")
                options.toStdout = true;
            else if (a.name == "entry")
                selectors.push_back(a.value);
            else if (a.name == "exclude")
                excluded.push_back(a.value);
            else if (a.name == "dir") {
                if (options.dir)
                    return PrintUsageError("extract", "option --dir given twice");
                options.dir = a.value;
            }
            return std::nullopt;
        });
    if (ended)
        return *ended;
    auto selection = EntrySelection::Parse(selectors, excluded);
    if (!selection)
        return PrintUsageError("extract", selection.error);
    if (!CheckInstallerPaths(paths, "extract"))
        return ExitUsage;
    if (options.toStdout) {
        if (paths.size() != 1 || options.dir || options.collisionsGiven)
            return PrintUsageError(
                "extract", paths.size() != 1
                               ? "--stdout writes one entry of one installer"
                               : "--stdout writes no files; --dir and --collisions (or "
                                 "--overwrite, --skip-existing) do not go with it");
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
