// Target names over the running system's paths.
#include "stub/app/target_names.h"

#include "stub/app/program_state.h"
#include "stub/platform/system_paths.h"
#include "stub/platform/win32.h"
#include "core/text/text.h"

namespace {

void AppendHex(char* text, uint32_t value) {
    char digits[9];
    for (int i = 7; i >= 0; --i, value >>= 4) digits[i] = "0123456789ABCDEF"[value & 15];
    digits[8] = 0;
    AppendText(text, MAX_PATH, digits);
}

}  // namespace

int MakeSaverTargetPath(char* path) {
    return GetWindowsFolder(path, MAX_PATH) && MakeSaverTargetPath(path, saverFileName);
}

int MakeEntryPaths(uint32_t index, uint16_t firstFileNumber, const uint8_t* extension,
                   FolderLevelReached reached, char* target, char* temporary) {
    char modulePath[MAX_PATH];
    int named = index == 0 ? MakeSaverTargetPath(target)
                           : GetWindowsFolder(target, MAX_PATH) &&
                                 GetModulePath(appInstance, modulePath) &&
                                 MakeDataFolderPath(target, modulePath, reached) &&
                                 MakeTargetPath(index, firstFileNumber, extension, modulePath,
                                                target);
    if (!named)
        return 0;
    // The longest such name is "~VLT12345678.12345678".
    CopyText(temporary, MAX_PATH, target);
    temporary[FindLast(temporary, '\\') + 1] = 0;
    if (TextLength(temporary) + 21 >= MAX_PATH)
        return 0;
    AppendText(temporary, MAX_PATH, "~VLT");
    AppendHex(temporary, GetCurrentProcessId());
    AppendText(temporary, MAX_PATH, ".");
    AppendHex(temporary, index);
    return 1;
}
