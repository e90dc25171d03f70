// Where `veltrane extract` puts each catalogue entry, decided before a byte
// is written: the installer's names (target_names.h), and what Windows would
// make of them. Windows compares file names without regard to case, so two
// entries whose names differ only in case are one file there and the later
// entry replaces the earlier one; the plan does the same. Names Windows
// cannot create (reserved device names, a trailing dot or space) are
// written all the same on the host and flagged for a warning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/package/installer_reader.h"
#include "tool/support/index_iterator.h"

namespace veltrane {

struct PlannedEntry {
    uint32_t index = 0;
    bool inDataFolder = false;  // false only for entry 0, the saver file
    std::string name;           // file name, UTF-8
    std::string relativePath;   // the name, or the folder base, '/', and the name
    // The catalogue record is sound (CatalogueEntry::fault is CatalogueOk);
    // an unsound entry is neither written nor counted in a collision.
    bool intact = true;
    // The index of the later entry that is the same file on Windows and so
    // replaces this one; the entry is then expanded but not written.
    std::optional<uint32_t> replacedBy;
    // Why Windows could not create this file (WindowsNameProblem).
    std::optional<std::string> windowsProblem;

    // True when the entry's bytes go to a file.
    bool Written() const { return intact && !replacedBy; }
};

struct ExtractionPlan;

// The planned entries, one per catalogue entry in its order, each worked out
// when it is asked for: no table of every name is kept, so memory does not
// grow with the number of entries. Only the data folder's files can meet,
// and only where a name reads FILE and a number; each way to read a number
// there names one entry, which is looked up.
class PlannedEntries {
  public:
    using Iterator = IndexIterator<PlannedEntries, PlannedEntry>;

    size_t size() const { return catalogue_.entries.size(); }
    PlannedEntry operator[](size_t index) const;
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, static_cast<uint32_t>(size())}; }

    // True when an intact entry other than `index` is written as `name` (or
    // a name Windows takes for the same file) into the saver's folder (the
    // output folder) or, with `inDataFolder`, into the data folder.
    bool NameTaken(bool inDataFolder, std::string_view name, uint32_t index) const;

  private:
    friend ExtractionPlan PlanExtraction(std::string_view modulePath,
                                         const InstallerCatalogue& catalogue);
    // The nearest later intact entry with the same name on Windows.
    std::optional<uint32_t> ReplacedBy(const PlannedEntry& entry) const;
    // The first intact numbered entry after `after` whose name has `key`
    // (CaseKey).
    std::optional<uint32_t> NumberedNamed(const std::string& key, uint32_t after) const;
    std::string modulePath_;
    std::string folderBase_;
    InstallerCatalogue catalogue_;  // a view of the file's catalogue; cheap to copy
};

struct ExtractionPlan {
    std::string folderBase;  // the data folder's name
    // Why Windows could not create the data folder, when any entry goes there.
    std::optional<std::string> folderProblem;
    PlannedEntries entries;  // one per catalogue entry, in its order
};

// Plans the extraction of `catalogue` for an installer at `modulePath` (as
// ModulePathOf gives it). The plan reads the catalogue's entries from their
// file, which must outlive it.
ExtractionPlan PlanExtraction(std::string_view modulePath, const InstallerCatalogue& catalogue);

// Why Windows could not hold a file or folder of this name, or nullopt when
// it can: a reserved device name (CON, NUL, COM1, ... with any extension),
// a name that ends in a dot or a space, "." or "..", an empty name, or one
// with a character Windows does not allow in names (< > : " / \ | ? * and
// the control characters).
std::optional<std::string> WindowsNameProblem(std::string_view name);

// The same as a value: code "empty", "dots", "trailingDotOrSpace",
// "control", "character" (detail: the character) or "reserved" (detail: the
// device name); and its English words, as WindowsNameProblem gives them.
struct WindowsNameFault {
    std::string code;
    std::string detail;
};
std::optional<WindowsNameFault> CheckWindowsName(std::string_view name);
std::string WindowsNameFaultText(const WindowsNameFault& fault);

// The name `extract --collisions rename` writes when `name` is taken: the
// `n`th of NAME_1.EXT, NAME_2.EXT, ... (the extension after the last dot, as
// a file manager's automatic renaming does).
std::string RenamedFileName(std::string_view name, unsigned n);

// The name as Windows compares it for equality of files (ASCII letters
// folded to lower case); two names with the same key are the same file there.
std::string CaseKey(std::string_view name);

}  // namespace veltrane
