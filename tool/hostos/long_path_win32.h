// Paths handed to the Win32 file functions: absolute, with backslashes, and
// with the \\?\ prefix past MAX_PATH, so that a deep output folder works
// like a shallow one. Used by the Win32 sources of hostos only.
#pragma once

#include <filesystem>
#include <string>

namespace veltrane {

inline std::wstring Win32Path(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error)
        return path.native();
    std::wstring text = full.lexically_normal().make_preferred().native();
    if (text.size() < 248 || text.starts_with(L"\\\\?\\"))
        return text;
    if (text.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + text.substr(2);
    return L"\\\\?\\" + text;
}

}  // namespace veltrane
