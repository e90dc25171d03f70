// Target names of the catalogue entries.
#include "tool/package/target_names.h"

#include "tool/hostos/file_names.h"
#include "core/names/target_names.h"
#include "tool/package/windows1252.h"
#include "core/text/number_text.h"
#include "core/text/text.h"

namespace veltrane {

EntryRole RoleOfEntry(uint32_t index) {
    return index == 0   ? EntryRole::Saver
           : index == 1 ? EntryRole::DataFile
                        : EntryRole::NumberedFile;
}

const char* RoleName(EntryRole role) {
    switch (role) {
        case EntryRole::Saver:
            return "saver";
        case EntryRole::DataFile:
            return "data file";
        case EntryRole::NumberedFile:
            return "numbered file";
    }
    return "?";
}

std::string ModulePathOf(const std::filesystem::path& installer) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(installer, error);
    std::string path = Utf8Path((error ? installer : full).lexically_normal());
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    UpperCaseAscii(out.data());
    return out;
}

namespace {

// The text of a NamePathSize buffer that a naming rule filled, or nullopt
// when the rule refused.
std::optional<std::string> Named(int fits, const char* buffer) {
    return fits ? std::optional<std::string>(buffer) : std::nullopt;
}

}  // namespace

std::string SaverFileName(std::string_view modulePath) {
    char name[NamePathSize];
    return Named(MakeSaverFileName(std::string(modulePath).c_str(), name), name).value_or("");
}

std::string FolderBase(std::string_view modulePath) {
    char level[NamePathSize];
    auto named = Named(MakeFolderLevel(std::string(modulePath).c_str(), level, NamePathSize), level);
    return named ? named->substr(1) : std::string();
}

uint32_t FileNumber(uint32_t index, uint16_t firstFileNumber) {
    return index + firstFileNumber - 2;
}

std::string NumberText(uint32_t number) {
    char text[12];
    return FormatFileNumber(number, text);
}

std::string ExtensionText(const PayloadEntry& entry) {
    return std::string(reinterpret_cast<const char*>(entry.extension), ExtensionLength(&entry));
}

std::string EntryFileName(std::string_view modulePath, uint32_t index, uint16_t firstFileNumber,
                          const PayloadEntry& entry) {
    if (index == 0)
        return SaverFileName(modulePath);
    // The target path within an empty folder: a backslash and the name.
    char path[NamePathSize] = "";
    if (!MakeTargetPath(index, firstFileNumber, entry.extension, std::string(modulePath).c_str(),
                        path))
        return {};
    // Only the extension may hold bytes beyond ASCII in a numbered name.
    return index == 1 ? std::string(path + 1) : Windows1252ToUtf8(path + 1);
}

std::string EntryRelativePath(std::string_view modulePath, uint32_t index,
                              uint16_t firstFileNumber, const PayloadEntry& entry) {
    std::string name = EntryFileName(modulePath, index, firstFileNumber, entry);
    if (index == 0)
        return name;
    return FolderBase(modulePath) + "/" + name;
}

namespace {

// The two inputs in the installer's code page where they can be held in it,
// so that lengths count as the installer counts them; `converted` tells
// whether the result is to be turned back into UTF-8.
struct WindowsInputs {
    std::string modulePath;
    std::string windowsDirectory;
    bool converted = false;
};

WindowsInputs ToWindows(std::string_view modulePath, std::string_view windowsDirectory) {
    auto module = Utf8ToWindows1252(modulePath);
    auto windows = Utf8ToWindows1252(windowsDirectory);
    if (module && windows)
        return {*module, *windows, true};
    return {std::string(modulePath), std::string(windowsDirectory), false};
}

std::optional<std::string> FromWindows(const WindowsInputs& inputs,
                                       std::optional<std::string> path) {
    if (path && inputs.converted)
        return Windows1252ToUtf8(*path);
    return path;
}

}  // namespace

std::optional<std::string> DataFolderWindowsPath(std::string_view modulePath,
                                                 std::string_view windowsDirectory) {
    WindowsInputs in = ToWindows(modulePath, windowsDirectory);
    char path[NamePathSize];
    int fits = CopyText(path, NamePathSize, in.windowsDirectory.c_str()) &&
               MakeDataFolderPath(path, in.modulePath.c_str(), PassFolderLevel);
    return FromWindows(in, Named(fits, path));
}

std::optional<std::string> EntryWindowsPath(std::string_view modulePath,
                                            std::string_view windowsDirectory, uint32_t index,
                                            uint16_t firstFileNumber, const PayloadEntry& entry) {
    WindowsInputs in = ToWindows(modulePath, windowsDirectory);
    char path[NamePathSize];
    int fits = CopyText(path, NamePathSize, in.windowsDirectory.c_str());
    if (index == 0) {
        char saver[NamePathSize];
        fits = fits && MakeSaverFileName(in.modulePath.c_str(), saver) &&
               MakeSaverTargetPath(path, saver);
    } else {
        fits = fits && MakeDataFolderPath(path, in.modulePath.c_str(), PassFolderLevel) &&
               MakeTargetPath(index, firstFileNumber, entry.extension, in.modulePath.c_str(),
                              path);
    }
    return FromWindows(in, Named(fits, path));
}

}  // namespace veltrane
