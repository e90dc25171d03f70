// UTF-8 file names on POSIX: names are bytes, taken as they are.
#include "tool/hostos/file_names.h"

namespace veltrane {

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

std::string Utf8Path(const std::filesystem::path& path) {
    return path.native();
}

std::string MakeFolderCommand(const std::filesystem::path& folder) {
    const std::string& name = folder.native();
    const bool plain = !name.empty() && name[0] != '-' &&
                       name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789/._+-,:@%") == std::string::npos;
    if (plain)
        return "mkdir -p " + name;
    std::string quoted = "'";
    for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "mkdir -p -- " + quoted + "'";
}

}  // namespace veltrane
