// The naming rules of the installation.
#include "core/names/target_names.h"

#include "core/text/number_text.h"
#include "core/text/text.h"

namespace {

// Appends the data folder's last level for `modulePath` to `text` (`size`
// bytes): a backslash and the folder base, the module path's base name
// (FindBaseName).
int AppendFolderLevel(char* text, uint32_t size, const char* modulePath) {
    uint32_t length = 0;
    const char* base = FindBaseName(modulePath, &length);
    return AppendText(text, size, "\\") && AppendTextPart(text, size, base, length);
}

// The two fixed levels of every data folder, each appended as it stands.
const char* const FixedFolderLevels[2] = {"PELLIVAR", "\\VELTRANE"};

}  // namespace

void PassFolderLevel(const char*) {}

int MakeSaverFileName(const char* modulePath, char* name) {
    int slash = FindLast(modulePath, '\\');
    if (!CopyText(name, NamePathSize, modulePath + slash + 1))
        return 0;
    int dot = FindFirst(name, '.');
    if (dot >= 0)
        name[dot] = 0;
    int fits = AppendText(name, NamePathSize, ".SCR");
    UpperCaseAscii(name);
    return fits;
}

int MakeSaverTargetPath(char* path, const char* saverFileName) {
    int fits = AppendSeparator(path, NamePathSize) && AppendText(path, NamePathSize, saverFileName);
    UpperCaseAscii(path);
    return fits;
}

int MakeDataFolderPath(char* path, const char* modulePath, FolderLevelReached reached) {
    if (!AppendSeparator(path, NamePathSize))
        return 0;
    for (int level = 0; level < 3; ++level) {
        if (!(level < 2 ? AppendText(path, NamePathSize, FixedFolderLevels[level])
                        : AppendFolderLevel(path, NamePathSize, modulePath)))
            return 0;
        reached(path);
    }
    return 1;
}

int MakeTargetPath(uint32_t index, uint16_t firstFileNumber, const uint8_t* extension,
                   const char* modulePath, char* path) {
    if (index == 1)
        return AppendFolderLevel(path, NamePathSize, modulePath) &&
               AppendText(path, NamePathSize, ".DAT");
    char number[12];
    FormatFileNumber(index + firstFileNumber - 2, number);
    return AppendText(path, NamePathSize, "\\FILE") && AppendText(path, NamePathSize, number) &&
           AppendTextPart(path, NamePathSize, reinterpret_cast<const char*>(extension), 4);
}

int MakeFolderLevel(const char* modulePath, char* text, uint32_t size) {
    text[0] = 0;
    return AppendFolderLevel(text, size, modulePath);
}

int MakeFolderDisplayName(const char* modulePath, char* text, uint32_t size) {
    int fits = MakeFolderLevel(modulePath, text, size);
    UpperCaseAscii(text);
    return fits;
}

int MakeDataFolderParent(char* path) {
    return AppendSeparator(path, NamePathSize) &&
           AppendText(path, NamePathSize, FixedFolderLevels[0]) &&
           AppendText(path, NamePathSize, FixedFolderLevels[1]);
}

int MakeSaverBase(const char* saverPath, char* base) {
    if (!CopyText(base, NamePathSize, saverPath + FindLast(saverPath, '\\') + 1))
        return 0;
    int dot = FindFirst(base, '.');
    if (dot >= 0)
        base[dot] = 0;
    return 1;
}

int MakeDataFilePath(char* path) {
    char name[NamePathSize];
    return CopyText(name, NamePathSize, path + FindLast(path, '\\') + 1) &&
           AppendText(path, NamePathSize, "\\") && AppendText(path, NamePathSize, name) &&
           AppendText(path, NamePathSize, ".DAT");
}
