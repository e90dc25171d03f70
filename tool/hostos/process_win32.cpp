// The process on Windows: the UTF-16 command line and the module's path.
#include "tool/hostos/process.h"

#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include "tool/hostos/file_names.h"

namespace veltrane {

std::vector<std::string> Arguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8Path(std::filesystem::path(wide[i])));
    ::LocalFree(wide);
    return arguments;
}

std::filesystem::path ExecutablePath(const char* argv0) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            break;
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
    std::error_code error;
    return std::filesystem::absolute(PathFromUtf8(argv0), error);
}

}  // namespace veltrane
