// File names as the tool handles them: UTF-8 text in a std::string, on
// every system. std::filesystem::path converts narrow strings with the C
// library's current code page on Windows (not UTF-8), so a name from the
// command line or a path for a message crosses between the two only here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrane {

// The path named by UTF-8 `text`: on POSIX the bytes as they are, UTF-8 or
// not; on Windows bytes that are no UTF-8 are read as Windows-1252.
std::filesystem::path PathFromUtf8(std::string_view text);

// The UTF-8 text of `path`, with the system's own separators as the path
// holds them (on POSIX the bytes as they are). Never throws: a name that is
// no valid UTF-16 on Windows has its stray halves as U+FFFD.
std::string Utf8Path(const std::filesystem::path& path);

// The command that makes `folder` and the folders above it in this system's
// shell, for advice: mkdir -p 'a b' on POSIX (quoted where the shell needs
// it), mkdir "Z:\a b" in cmd.exe.
std::string MakeFolderCommand(const std::filesystem::path& folder);

}  // namespace veltrane
