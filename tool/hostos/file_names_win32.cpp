// UTF-8 file names on Windows, where paths are UTF-16.
#include "tool/hostos/file_names.h"

#include <windows.h>

namespace veltrane {

std::filesystem::path PathFromUtf8(std::string_view text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length == 0) {
        // No UTF-8: the bytes stand for themselves (Windows-1252, the code
        // page Windows uses for such names in the West), rather than failing.
        length = ::MultiByteToWideChar(1252, 0, text.data(), size, nullptr, 0);
        std::wstring wide(static_cast<size_t>(length), L'\0');
        ::MultiByteToWideChar(1252, 0, text.data(), size, wide.data(), length);
        return std::filesystem::path(wide);
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return std::filesystem::path(wide);
}

std::string Utf8Path(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty())
        return {};
    // A stray half of a surrogate pair becomes U+FFFD.
    const int size = static_cast<int>(wide.size());
    int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

std::string MakeFolderCommand(const std::filesystem::path& folder) {
    // cmd.exe's mkdir makes the folders above too; a name cannot hold '"'.
    return "mkdir \"" + Utf8Path(folder) + "\"";
}

}  // namespace veltrane
