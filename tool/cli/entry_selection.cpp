// Selecting entries by index, range and pattern.
#include "tool/cli/entry_selection.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "tool/cli/console.h"

namespace veltrane {
namespace {

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Reads decimal digits into a 32-bit index; false when it does not fit.
bool ReadIndex(std::string_view digits, uint32_t* value) {
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *value);
    return error == std::errc() && end == digits.data() + digits.size();
}

char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length of the UTF-8 character starting at text[i] (1 for a stray byte).
size_t CharLength(std::string_view text, size_t i) {
    auto byte = static_cast<uint8_t>(text[i]);
    size_t length = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    for (size_t k = 1; k < length; ++k)
        if (i + k >= text.size() || (static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80)
            return k;
    return length;
}

// Matches the set at pattern[p] ('[' already seen at p - 1) against the
// character `c`; sets *end past the ']'. A '[' without its ']' is a plain
// character, which the caller sees as end == 0.
bool SetMatches(std::string_view pattern, size_t p, std::string_view c, size_t* end) {
    bool negated = p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^');
    if (negated)
        ++p;
    bool found = false;
    bool first = true;
    while (p < pattern.size() && (pattern[p] != ']' || first)) {
        first = false;
        size_t length = CharLength(pattern, p);
        std::string_view low = pattern.substr(p, length);
        p += length;
        std::string_view high = low;
        if (p + 1 < pattern.size() && pattern[p] == '-' && pattern[p + 1] != ']') {
            high = pattern.substr(p + 1, CharLength(pattern, p + 1));
            p += 1 + high.size();
        }
        if (c.size() == 1 && low.size() == 1 && high.size() == 1) {
            char folded = Fold(c[0]);
            if ((folded >= Fold(low[0]) && folded <= Fold(high[0])) ||
                (c[0] >= low[0] && c[0] <= high[0]))
                found = true;
        } else if (c == low || c == high) {
            found = true;
        }
    }
    if (p >= pattern.size()) {
        *end = 0;
        return false;
    }
    *end = p + 1;
    return found != negated;
}

}  // namespace

Result<EntrySelector> ParseSelector(std::string_view text) {
    EntrySelector selector;
    selector.text = std::string(text);
    if (text.empty())
        return Fail("an empty entry selector");
    if (AllDigits(text)) {
        selector.kind = EntrySelector::Kind::Index;
        if (!ReadIndex(text, &selector.first))
            return Fail("entry index " + selector.text + " is too large");
        selector.last = selector.first;
        return Result<EntrySelector>::Ok(selector);
    }
    size_t dash = text.find('-');
    if (dash != std::string_view::npos && dash > 0 && AllDigits(text.substr(0, dash)) &&
        (dash + 1 == text.size() || AllDigits(text.substr(dash + 1)))) {
        selector.kind = EntrySelector::Kind::Range;
        selector.last = UINT32_MAX;
        if (!ReadIndex(text.substr(0, dash), &selector.first) ||
            (dash + 1 < text.size() && !ReadIndex(text.substr(dash + 1), &selector.last)))
            return Fail("entry range " + selector.text + " is too large");
        if (selector.last < selector.first)
            return Fail("entry range " + selector.text + " ends before it starts");
        return Result<EntrySelector>::Ok(selector);
    }
    selector.kind = EntrySelector::Kind::Pattern;
    // Installed names hold no '\' (Windows cannot create one), so there it
    // can only be meant as the folder separator.
    selector.pattern = selector.text;
    std::replace(selector.pattern.begin(), selector.pattern.end(), '\\', '/');
    return Result<EntrySelector>::Ok(selector);
}

bool GlobMatches(std::string_view pattern, std::string_view name) {
    // Iterative match with one backtracking point: the last '*' seen.
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            char c = pattern[p];
            size_t nameLength = CharLength(name, n);
            if (c == '*') {
                starP = ++p;
                starN = n;
                continue;
            }
            if (c == '?') {
                ++p;
                n += nameLength;
                continue;
            }
            if (c == '[') {
                size_t end = 0;
                bool matched = SetMatches(pattern, p + 1, name.substr(n, nameLength), &end);
                if (end != 0) {
                    if (matched) {
                        p = end;
                        n += nameLength;
                        continue;
                    }
                } else if (name[n] == '[') {  // a lone '[' is itself
                    ++p;
                    ++n;
                    continue;
                }
            } else if (Fold(c) == Fold(name[n])) {
                ++p;
                ++n;
                continue;
            }
        }
        if (starP == std::string_view::npos)
            return false;
        // Let the last '*' take one more character and try again.
        starN += CharLength(name, starN);
        n = starN;
        p = starP;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

Result<EntrySelection> EntrySelection::Parse(const std::vector<std::string>& texts,
                                             const std::vector<std::string>& excluded) {
    EntrySelection selection;
    for (const auto& [from, into] : {std::pair{&texts, &selection.selectors_},
                                     std::pair{&excluded, &selection.exclusions_}})
        for (const std::string& text : *from) {
            auto selector = ParseSelector(text);
            if (!selector)
                return Fail(selector.error);
            into->push_back(*selector);
        }
    selection.Reset();
    return Result<EntrySelection>::Ok(std::move(selection));
}

namespace {

// Marks in `matched` every selector of `selectors` that takes the entry;
// true when one does.
bool AnyHits(const std::vector<EntrySelector>& selectors, std::vector<bool>& matched,
             uint32_t index, std::string_view relativePath) {
    std::string_view fileName = relativePath.substr(relativePath.rfind('/') + 1);
    bool any = false;
    for (size_t i = 0; i < selectors.size(); ++i) {
        const EntrySelector& s = selectors[i];
        bool hit = s.kind == EntrySelector::Kind::Pattern
                       ? GlobMatches(s.pattern, s.pattern.find('/') != std::string::npos
                                                    ? relativePath
                                                    : fileName)
                       : index >= s.first && index <= s.last;
        if (hit) {
            matched[i] = true;
            any = true;
        }
    }
    return any;
}

}  // namespace

bool EntrySelection::Selects(uint32_t index, std::string_view relativePath) {
    const bool chosen =
        selectors_.empty() || AnyHits(selectors_, matched_, index, relativePath);
    const bool excluded = AnyHits(exclusions_, excludedMatched_, index, relativePath);
    return chosen && !excluded;
}

std::vector<EntrySelection::Unmatch> EntrySelection::Unmatched() const {
    std::vector<Unmatch> unmatched;
    for (size_t i = 0; i < selectors_.size(); ++i)
        if (!matched_[i])
            unmatched.push_back({selectors_[i].text, false});
    for (size_t i = 0; i < exclusions_.size(); ++i)
        if (!excludedMatched_[i])
            unmatched.push_back({exclusions_[i].text, true});
    return unmatched;
}

void EntrySelection::Reset() {
    matched_.assign(selectors_.size(), false);
    excludedMatched_.assign(exclusions_.size(), false);
}

SelectedEntries SelectEntries(const InstallerView& view, EntrySelection& selection,
                              bool* allMatched) {
    SelectedEntries chosen;
    selection.Reset();
    chosen.selected.assign(view.catalogue.entries.size(), false);
    for (const CatalogueEntry& e : view.catalogue.entries) {
        if (!selection.Selects(e.index, EntryPath(view, e)))
            continue;
        chosen.selected[e.index] = true;
        ++chosen.count;
        chosen.last = e.index;
        if (e.fault == CatalogueOk)
            chosen.installedSize += InstalledSize(&e.record);
    }
    *allMatched = true;
    for (const EntrySelection::Unmatch& unmatched : selection.Unmatched()) {
        size_t count = view.catalogue.entries.size();
        PrintError(view.path + ": no entry matches " + (unmatched.exclusion ? "--exclude " : "") +
                   "\"" + unmatched.text + "\" (" +
                   (count == 0 ? std::string("the installer has no entries")
                               : "its entries are 0 to " + std::to_string(count - 1) +
                                     "; 'veltrane list' shows their names") +
                   ")");
        *allMatched = false;
    }
    return chosen;
}

}  // namespace veltrane
