// `veltrane extract`: writes an installer's files under a folder, with the
// names the installer gives them.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/installer_view.h"
#include "package/output_folder.h"
#include "package/target_names.h"

namespace veltrane::cli {

const char* const ExtractUsage =
    "Usage: veltrane extract [-d DIR] [--overwrite] [--force] [-q] INSTALLER\n"
    "\n"
    "Writes the saver file into DIR and the data files into a folder named after\n"
    "the installer inside DIR, with the names the installer gives them. Nothing is\n"
    "written outside DIR and no symbolic link is followed below it. Every intact\n"
    "entry is written even when others are damaged (the exit status is 2 then).\n"
    "When the PE checksum shows the file was changed after packing, no entry can be\n"
    "trusted and nothing is written without --force.\n"
    "\n"
    "Options:\n"
    "  -d, --dir DIR    the folder to write into (default: the current folder)\n"
    "      --overwrite  replace existing files (atomically); without it an existing\n"
    "                   file is an error and stays as it is\n"
    "      --force      write what expands even from a file whose checksum fails\n"
    "  -q, --quiet      print nothing but errors\n"
    "  -h, --help       show this help\n";

namespace {

struct Target {
    bool inDataFolder = false;
    std::string name;
    bool superseded = false;  // a later entry takes the same name on Windows
};

// The last entry after `entry` that lands on the same file on Windows, which
// names files case-insensitively: there the later entry replaces the earlier
// one, and so it does here. NoEntry when there is none. Only the data
// folder's files can meet, and only where a name reads FILE and a number:
// each way to read a number there names one entry, which is looked up, so
// no table of names is kept whatever the entry count.
uint32_t LaterSameFile(const InstallerView& view, const CatalogueEntry& entry,
                       const std::string& key) {
    const InstallerCatalogue& c = view.catalogue;
    uint32_t later = NoEntry;
    if (entry.index == 0 || !key.starts_with("file"))
        return later;
    size_t runEnd = 4;
    while (runEnd < key.size() && key[runEnd] >= '0' && key[runEnd] <= '9') ++runEnd;
    uint64_t number = 0;
    for (size_t at = 4; at < runEnd && at < 4 + 10; ++at) {
        number = number * 10 + static_cast<uint64_t>(key[at] - '0');
        // NumberText gives at least 4 digits, and more only without a leading 0.
        const size_t length = at - 3;
        if (length < 4 || (length > 4 && key[4] == '0'))
            continue;
        const int64_t index = static_cast<int64_t>(number) + 2 - c.header.firstFileNumber;
        if (index <= static_cast<int64_t>(entry.index) ||
            index >= static_cast<int64_t>(c.entries.size()))
            continue;
        const CatalogueEntry other = c.entries[static_cast<size_t>(index)];
        if (other.fault != CatalogueOk)
            continue;
        const std::string otherName =
            EntryFileName(view.fileName, other.index, c.header.firstFileNumber, other.record);
        if (CaseKey(otherName) == key && (later == NoEntry || other.index > later))
            later = other.index;
    }
    return later;
}

Target TargetOf(const InstallerView& view, const CatalogueEntry& entry) {
    Target t;
    t.inDataFolder = entry.index != 0;
    t.name = EntryFileName(view.fileName, entry.index, view.catalogue.header.firstFileNumber,
                           entry.record);
    return t;
}

Status WriteAll(int fd, const uint8_t* data, int32_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, data, static_cast<size_t>(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Status::Fail(std::strerror(errno));
        data += n;
        count -= static_cast<int32_t>(n);
    }
    return Status::Ok();
}

}  // namespace

int RunExtract(const std::vector<std::string>& args) {
    auto scanned = ScanArguments(
        args,
        {{"dir", 'd', true},
         {"overwrite", 0, false},
         {"force", 0, false},
         {"quiet", 'q', false},
         {"help", 'h', false}});
    if (!scanned) {
        PrintError(scanned.error);
        return ExitUsage;
    }
    bool quiet = false, overwrite = false, force = false;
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
        else if (a.name == "force")
            force = true;
        else if (a.name == "dir") {
            if (dir) {
                PrintError("option --dir given twice");
                return ExitUsage;
            }
            dir = a.value;
        }
    }
    int exitCode = ExitOk;
    auto view = OpenSoleInstaller(paths, "extract", &exitCode);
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

    const std::string folderBase = FolderBase(view->fileName);
    bool hasDataEntries = catalogue.entries.size() > 1;
    if (hasDataEntries) {
        if (auto problem = WindowsNameProblem(folderBase))
            PrintWarning(installer + ": the data folder \"" + Printable(folderBase) +
                         "\" cannot be created on Windows (" + *problem + ")");
    }

    std::optional<OutputFolder> root;
    if (writeFiles) {
        auto opened = OutputFolder::Open(dir.value_or("."));
        if (!opened) {
            PrintError(opened.error);
            return ExitDamaged;
        }
        root = std::move(*opened);
    }
    std::optional<OutputFolder> dataFolder;
    std::string dataFolderError;

    uint64_t total = 0;
    for (const CatalogueEntry& e : catalogue.entries)
        total += e.fault == CatalogueOk ? InstalledSize(&e.record) : 0;
    Progress progress(quiet);
    EntryExpander expander;
    uint64_t done = 0;
    for (size_t i = 0; i < catalogue.entries.size(); ++i) {
        const CatalogueEntry e = catalogue.entries[i];
        Target t = TargetOf(*view, e);
        if (e.fault != CatalogueOk) {
            if (e.index != catalogue.summary.faultIndex || catalogue.status != e.fault)
                PrintError(installer + ": " + EntryLabel(*view, e) + ": " +
                           CatalogueStatusText(e.fault) + "; not written");
            ++faults;
            continue;
        }
        if (uint32_t later = LaterSameFile(*view, e, CaseKey(t.name)); later != NoEntry) {
            t.superseded = true;
            PrintWarning(installer + ": " + EntryLabel(*view, e) + " and " +
                         EntryLabel(*view, catalogue.entries[later]) +
                         " are the same file on Windows; only entry " + std::to_string(later) +
                         " is written");
        }
        if (auto problem = WindowsNameProblem(t.name))
            PrintWarning(installer + ": " + EntryLabel(*view, e) +
                         ": Windows cannot create this file (" + *problem + ")");
        // Overlapping data areas are damage; the entry is written only when
        // forced.
        bool overlapSkipped = false;
        if (e.overlaps != NoEntry) {
            PrintError(installer + ": " + OverlapProblem(*view, e) +
                       (force ? "; written all the same (--force)"
                              : "; not written (--force writes it)"));
            ++faults;
            overlapSkipped = !force;
        }
        const std::string what = "extracting " + EntryPath(*view, e);
        const uint64_t entryStart = done;
        progress.Update(what, done, total);
        done += InstalledSize(&e.record);

        const bool discard = t.superseded || !writeFiles || overlapSkipped;
        const OutputFolder* folder = root ? &*root : nullptr;
        if (t.inDataFolder && !discard) {
            if (!dataFolder && dataFolderError.empty()) {
                auto opened = root->Subfolder(folderBase);
                if (opened)
                    dataFolder = std::move(*opened);
                else
                    dataFolderError = opened.error;
            }
            if (!dataFolder) {
                progress.Clear();
                PrintError(installer + ": " + EntryLabel(*view, e) +
                           ": not written: " + dataFolderError);
                ++faults;
                continue;
            }
            folder = &*dataFolder;
        }

        if (discard) {
            // Expanded all the same: the decoder's window carries over from entry
            // to entry as in the installer, and damage is still worth reporting.
            auto ignore = [](const uint8_t*, int32_t) { return true; };
            EntryBytesResult result = expander.Expand(view->file, e.record, MakeSink(ignore));
            if (result.outcome != ExpandOutcome::Ok) {
                progress.Clear();
                PrintError(installer + ": " + EntryLabel(*view, e) + ": " + result.problem);
                ++faults;
            }
            continue;
        }

        Status written = folder->WriteFile(t.name, overwrite, [&](int fd) {
            Status writeStatus;
            uint64_t bytesOut = 0;
            auto sink = [&](const uint8_t* data, int32_t n) {
                writeStatus = WriteAll(fd, data, n);
                bytesOut += static_cast<uint64_t>(n);
                progress.Update(what, entryStart + bytesOut, total);
                return bool(writeStatus);
            };
            EntryBytesResult result = expander.Expand(view->file, e.record, MakeSink(sink));
            if (view->file.WasCut())
                return Status::Fail(std::string(CutShortProblem) + "; " + t.name +
                                    " is not written");
            switch (result.outcome) {
                case ExpandOutcome::Ok:
                    return Status::Ok();
                case ExpandOutcome::Damaged:
                    return Status::Fail(EntryLabel(*view, e) + ": " + result.problem +
                                        "; not written");
                case ExpandOutcome::SinkFailed:
                    return Status::Fail((folder->Path() / t.name).string() +
                                        ": cannot write: " + writeStatus.error);
            }
            return Status::Ok();
        });
        if (!written) {
            progress.Clear();
            const bool fromInstaller =
                written.error.starts_with("entry ") || written.error.starts_with(CutShortProblem);
            PrintError(fromInstaller ? installer + ": " + written.error : written.error);
            ++faults;
            if (view->file.WasCut())
                break;
            continue;
        }
        if (!quiet) {
            progress.Clear();
            std::printf("%s\n", Printable((folder->Path() / t.name).string()).c_str());
        }
    }
    progress.Clear();
    return faults == 0 ? ExitOk : ExitDamaged;
}

}  // namespace veltrane::cli
