// The one walk over an installer's entries that `test` and `extract` share:
// every entry in catalogue order, the intact ones expanded by one decoder
// state as the installer expands them, with progress and fault reports.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tool/cli/console.h"
#include "tool/cli/installer_view.h"

namespace veltrane {

// What a fault concerns, which decides how it is reported.
enum class FaultKind {
    Entry,      // an entry's data; the message names the entry
    Installer,  // the installer file as a whole; the walk ends there
    Output,     // writing the output; the message names the file it concerns
};

struct Fault {
    FaultKind kind = FaultKind::Entry;
    std::string message;
};

// Takes the bytes of an entry as they are expanded; false refuses them.
using ByteConsumer = std::function<bool(const uint8_t* data, int32_t count)>;

// Expands the current entry into `consume`. Returns nullopt when every byte
// was taken; else a fault of kind Entry (the data is damaged; the message is
// "entry N (PATH): what"), Installer (the file was cut short while read) or
// Output (`consume` refused bytes; the message is empty, for the command to
// say what its output could not take).
using ExpandInto = std::function<std::optional<Fault>(const ByteConsumer& consume)>;

// What a command does with one intact entry: it calls `expand` once (the
// decoder's state carries over from entry to entry) and returns its fault.
using EntryAction =
    std::function<std::optional<Fault>(const CatalogueEntry& entry, const ExpandInto& expand)>;

// Walks the entries of `view`, showing "VERB PATH" on `progress`. An entry
// whose record is unsound is reported (with `unsoundSuffix` appended) unless
// the catalogue's own problem already named it; an entry whose data area
// overlaps another's is reported (with `overlapSuffix` appended) and still
// goes to `action`, like every intact entry. Faults of kind Entry and Installer are printed after
// the installer's path, Output faults as they are; an Installer fault ends the walk. A file cut
// short is reported once. Entries after `lastEntry` are not walked (a command
// that works on some entries needs those up to the last of them: the decoder
// carries its window over). With `selected` (by index) the damage of an
// entry that is not selected says why it is reported all the same: it was
// expanded on the way to a selected one. Returns the number of faults.
int WalkEntries(const InstallerView& view, Progress& progress, const char* verb,
                const char* unsoundSuffix, const char* overlapSuffix, const EntryAction& action,
                uint32_t lastEntry = NoEntry,
                const std::vector<bool>* selected = nullptr);

}  // namespace veltrane
