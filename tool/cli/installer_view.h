// What list, test and extract share: opening an installer with its messages,
// and the names and fault descriptions of its entries.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tool/cli/arguments.h"
#include "tool/package/installer_reader.h"
#include "tool/package/installer_verdict.h"
#include "tool/package/mapped_file.h"
#include "tool/pe/pe_image.h"
#include "tool/support/result.h"

namespace veltrane {

struct InstallerView {
    std::string path;      // as given, for messages
    std::string fileName;    // the installer's file name
    std::string modulePath;  // its path as the installer would see it, which names its entries
    MappedFile file;
    InstallerCatalogue catalogue;
    ChecksumCheck checksum;  // the PE CheckSum against the whole file
    // The reader's findings on the file as a whole (installer_verdict.h);
    // none for an intact installer.
    std::vector<Diagnostic> diagnostics;
    // Set once the user was told that the file was cut short while it was
    // read, which is then not said again.
    bool cutReported = false;
};

// Opens and reads an installer; the message of a failure starts with the
// path. *kind (when given) tells a file that is no installer (NotInstaller,
// BareStub; the message then says so, and why only when `verbose`) from one
// that cannot be read or is damaged (Installer).
Result<InstallerView> OpenInstaller(const std::string& path, bool verbose = false,
                                    FileKind* kind = nullptr);

// Tells the user that a reading command (`command`: "list", "test",
// "extract") was given no installer; false then. The commands take any
// number of installers and work on each in turn.
bool CheckInstallerPaths(const std::vector<std::string>& paths, const char* command);

// Every argument is an installer; one after the first that names no file
// and reads as a selector (an index, a range, a pattern, or a bare name
// that does not end in .exe) may have been meant as an entry, which `-e`
// selects: says so.
void HintSelector(const std::string& argument);

// Scans the arguments of a reading command: the installers go to *paths, and
// every option, in order, to `option`, which may end the command with an
// exit code. -h/--help prints `usage` and ends it with ExitOk; an option
// that does not scan is reported (with PrintUsageError for `command`) and
// ends it with ExitUsage. nullopt while the command goes on.
std::optional<int> ScanReadingCommand(
    const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
    const char* command, const char* usage, std::vector<std::string>* paths,
    const std::function<std::optional<int>(const Argument&)>& option);

// Runs `one` on every installer in turn, with HintSelector after the first,
// and returns the gravest of their exit codes.
int ForEachInstaller(const std::vector<std::string>& paths,
                     const std::function<int(const std::string&)>& one);

// Opens one of the installers a reading command was given. On a failure it
// has already told the user and returns, besides nullopt, the exit code
// (ExitNotInstaller when the file is no installer, ExitDamaged when it cannot
// be read as one) and in *kind what the file is.
std::optional<InstallerView> OpenGivenInstaller(const std::string& path, bool verbose,
                                                int* exitCode, FileKind* kind = nullptr,
                                                std::string* problem = nullptr);

// The entry's path relative to the extraction folder (SEA.SCR,
// Sea/Sea.DAT, Sea/FILE0009.TMP).
std::string EntryPath(const InstallerView& view, const CatalogueEntry& entry);

// Prints the reader's findings on `view` (its diagnostics, and a cut found
// since it was judged) after its path, as `list`, `test` and `extract` all
// say them; `checksumAftermath` follows the words of a failed checksum (what
// the command does about it). Returns how many it printed.
int PrintReadingProblems(InstallerView& view, const std::string& checksumAftermath = {});

// What is wrong with the catalogue as a whole, naming the entry where it
// applies; empty when it is intact.
std::string CatalogueProblem(const InstallerView& view);

// What is wrong with the file's PE checksum: empty when it is valid or
// absent (0, as a writer that knows nothing of it leaves it).
std::string ChecksumProblem(const InstallerView& view);

// What a reader says when the installer was cut short while it was read
// (MappedFile::WasCut): its bytes from the cut on read as zeros.
inline constexpr const char* CutShortProblem =
    "the file was cut short while it was being read; what was read from it is not its content";

// "valid (0x0001F3A2)", "absent" or "mismatch (...)" for the listing.
std::string ChecksumText(const ChecksumCheck& check);

// "entry 3 (...): data area overlaps that of entry 2 (...)" for an entry
// whose overlaps is set.
std::string OverlapProblem(const InstallerView& view, const CatalogueEntry& entry);

// "entry 2 (Sea/FILE0009.TMP)" for messages.
std::string EntryLabel(const InstallerView& view, const CatalogueEntry& entry);

}  // namespace veltrane
