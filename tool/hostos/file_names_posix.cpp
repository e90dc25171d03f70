// UTF-8 file names on POSIX: names are bytes, taken as they are.
#include "tool/hostos/file_names.h"

namespace veltrane {

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

std::string Utf8Path(const std::filesystem::path& path) {
    return path.native();
}

}  // namespace veltrane
