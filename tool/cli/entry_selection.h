// Which entries of an installer `test` and `extract` work on. The user names
// them with selectors, each one of:
//   N       the entry with index N (0 is the saver, 1 the data file)
//   A-B     the entries with indices A to B, both included; "A-" runs to the end
//   PATTERN a glob over the name the installer gives the entry: '*' any run of
//           characters, '?' one character, [abc], [a-z] and [!a-z] one of a set;
//           letters match either case, as Windows compares names. A pattern
//           with a '/' (or a '\', as Windows writes paths) matches the path
//           below the extraction folder (Sea.World/FILE0009.BMP), one without
//           it the file name alone.
// No selector selects every entry. Installed names never consist of digits
// alone, so a selector that does is always an index. Exclusions (--exclude)
// take the same forms and leave out what they match from what the selectors
// chose.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tool/cli/installer_view.h"
#include "tool/support/result.h"

namespace veltrane {

struct EntrySelector {
    enum class Kind { Index, Range, Pattern };
    Kind kind = Kind::Pattern;
    std::string text;           // as given, for messages
    std::string pattern;        // Pattern: the text with '/' for every '\'
    uint32_t first = 0, last = 0;  // Index and Range; last is UINT32_MAX for "A-"
};

// Reads one selector. Fails with a message for a range whose end lies before
// its start, an index too large to be one, or an empty selector.
Result<EntrySelector> ParseSelector(std::string_view text);

// True when the glob `pattern` matches all of `name` (both UTF-8; '?' and a
// set take one character, letters A-Z match either case).
bool GlobMatches(std::string_view pattern, std::string_view name);

// The selectors of one command line, applied to one installer after another.
class EntrySelection {
  public:
    // Fails with the message of the first selector or exclusion that
    // cannot be read.
    static Result<EntrySelection> Parse(const std::vector<std::string>& texts,
                                        const std::vector<std::string>& excluded = {});

    bool SelectsAll() const { return selectors_.empty() && exclusions_.empty(); }

    // True when the entry at `index`, installed at `relativePath`, is
    // selected and not excluded; remembers which selectors and exclusions
    // matched (see Unmatched), an exclusion whether or not a selector chose
    // the entry.
    bool Selects(uint32_t index, std::string_view relativePath);

    struct Unmatch {
        std::string text;
        bool exclusion = false;
    };
    // The selectors and exclusions that matched no entry since the last Reset.
    std::vector<Unmatch> Unmatched() const;
    // Starts over for the next installer.
    void Reset();

  private:
    std::vector<EntrySelector> selectors_, exclusions_;
    std::vector<bool> matched_, excludedMatched_;
};

// The entries of one installer that a selection takes.
struct SelectedEntries {
    std::vector<bool> selected;  // one per catalogue entry
    uint32_t count = 0;
    uint32_t last = NoEntry;     // the last selected index; NoEntry when none is
    uint64_t installedSize = 0;  // of the selected entries whose records are sound

    bool Has(uint32_t index) const { return index < selected.size() && selected[index]; }
};

// Applies `selection` to the entries of `view`. Each selector or exclusion
// that matched no entry is reported as an error naming the installer, and *allMatched
// is then false.
SelectedEntries SelectEntries(const InstallerView& view, EntrySelection& selection,
                              bool* allMatched);

}  // namespace veltrane
