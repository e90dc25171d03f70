// The JSON that `list --json`, `test --json` and `pack --json` print: one document per
// call, whose shape docs/json-schema.md describes and JsonSchemaVersion
// numbers. Every field is always present (null where it is unknown), so a
// script reads a damaged installer or another file as it reads a sound one.
// Entries are printed as they are expanded, so memory does not grow with
// their number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tool/cli/console.h"
#include "tool/cli/entry_selection.h"
#include "tool/cli/installer_view.h"

namespace veltrane {

// Raised when a field changes meaning or goes away; new fields keep it.
inline constexpr int JsonSchemaVersion = 1;

// Opens the document: schemaVersion, command, and the installers array.
void BeginJsonDocument(const char* command);
// Closes the array and the document.
void EndJsonDocument();

// The role words of the JSON: "saver", "data", "numbered".
const char* RoleWord(uint32_t index);

// The kind word of a file that could not be opened as an installer.
const char* JsonKind(FileKind kind);

// One file that could not be read as an installer: `kind` is "bareStub",
// "notInstaller" or "unreadable" (it could not be opened or read), or
// "installer" for one whose payload cannot be read.
void PrintUnopenedJson(const std::string& path, const char* kind, const std::string& problem);

// An installer's object, printed in three steps: Begin prints the fields
// known from the catalogue, Entry one entry after it was expanded (or could
// not be), End the verdict. Entries must come in catalogue order.
class InstallerJson {
  public:
    // With `withSize`, the object also gives the file's size in bytes
    // ("size", which pack adds).
    explicit InstallerJson(const InstallerView& view, bool withSize = false);
    void Begin();
    // `sha256` is the digest of the installed bytes, when they all expanded;
    // `problem` what is wrong with the entry, when anything is.
    void Entry(const CatalogueEntry& entry, const std::optional<std::string>& sha256,
               const std::optional<std::string>& problem);
    // `problems` every fault found, as the messages name them; the installer
    // is intact when there is none.
    void End(const std::vector<std::string>& problems);

  private:
    const InstallerView& view_;
    const bool withSize_;
    bool firstEntry_ = true;
};

// Prints the object of an opened installer: expands the entries up to the
// last chosen one (showing "VERB PATH" on `progress`), with each chosen
// entry's SHA-256 or its fault, and says every fault on stderr as `test`
// does. Returns the number of faults.
int WalkAsJson(const InstallerView& view, const SelectedEntries& chosen, Progress& progress,
               const char* verb, bool withSize = false);

// Prints the object of the file at `path` as `list --json` does: the whole
// installer with every entry's SHA-256, or what the file is instead; says
// every fault on stderr. Returns the exit code, as list's.
int PrintInstallerJson(const std::string& path, bool withSize = false);

}  // namespace veltrane
