// Wildcards in operands, as Windows programs expand them.
#include "tool/hostos/wildcards.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "tool/hostos/file_names.h"

namespace veltrane {
namespace {

char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length of the UTF-8 character that begins with `lead`.
size_t CharacterLength(char lead) {
    auto b = static_cast<uint8_t>(lead);
    return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    // Greedy with backtracking to the last '*': linear in practice, never
    // exponential.
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += std::min(CharacterLength(name[n]), name.size() - n);
        } else if (p < pattern.size() && FoldCase(pattern[p]) == FoldCase(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP;
            starN += std::min(CharacterLength(name[starN]), name.size() - starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

Result<std::vector<std::string>> ExpandWildcards(std::string_view operand) {
    using R = Result<std::vector<std::string>>;
    const size_t cut = operand.find_last_of("/\\");
    const std::string_view folderPart =
        cut == std::string_view::npos ? std::string_view() : operand.substr(0, cut + 1);
    const std::string_view pattern = operand.substr(folderPart.size());
    if (HasWildcard(folderPart))
        return R::Fail(std::string(operand) +
                       ": wildcards are taken only in the last part of a path");
    if (!HasWildcard(pattern))
        return R::Ok({std::string(operand)});
    const std::filesystem::path folder =
        folderPart.empty() ? std::filesystem::path(".") : PathFromUtf8(folderPart);
    std::error_code error;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kindError;
        if (it->is_directory(kindError))
            continue;
        std::string name = Utf8Path(it->path().filename());
        if (MatchesWildcard(pattern, name))
            names.push_back(std::move(name));
    }
    if (error)
        return R::Fail(std::string(operand) + ": cannot read the folder: " + error.message());
    if (names.empty())
        return R::Fail(std::string(operand) + ": no file matches");
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        auto folded = [](const std::string& s) {
            std::string f = s;
            std::transform(f.begin(), f.end(), f.begin(), FoldCase);
            return f;
        };
        const std::string fa = folded(a), fb = folded(b);
        return fa != fb ? fa < fb : a < b;
    });
    for (std::string& name : names) name.insert(0, folderPart);
    return R::Ok(std::move(names));
}

Result<std::vector<std::string>> ExpandOperands(const std::vector<std::string>& operands) {
    if (ShellExpandsWildcards())
        return Result<std::vector<std::string>>::Ok(operands);
    std::vector<std::string> expanded;
    for (const std::string& operand : operands) {
        auto files = ExpandWildcards(operand);
        if (!files)
            return Fail(files.error);
        expanded.insert(expanded.end(), files->begin(), files->end());
    }
    return Result<std::vector<std::string>>::Ok(std::move(expanded));
}

}  // namespace veltrane
