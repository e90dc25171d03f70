// The choice among a saver's data folders.
#include "core/slideshow/folder_choice.h"

namespace veltrane {
namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-ignoring order of ASCII letters, then plain byte order.
bool NameBefore(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        char x = Lower(a[i]), y = Lower(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

bool Better(const FolderCandidate& a, const FolderCandidate& b) {
    if (a.hasDataFile != b.hasDataFile)
        return a.hasDataFile;
    if (a.hasDataFile && a.dataFileTime != b.dataFileTime)
        return a.dataFileTime > b.dataFileTime;
    return NameBefore(a.name, b.name);
}

}  // namespace

std::optional<size_t> ChooseDataFolder(const std::vector<FolderCandidate>& candidates) {
    std::optional<size_t> best;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (!best || Better(candidates[i], candidates[*best]))
            best = i;
    return best;
}

}  // namespace veltrane
