// Target names over the running system's paths.
#include "stub/app/target_names.h"

#include "core/text/text.h"
#include "stub/app/program_state.h"
#include "stub/platform/system_paths.h"
#include "stub/platform/win32.h"

namespace {

// Appends `prefix` and `value` in eight hexadecimal digits to `path`.
// Returns 0 when they do not fit.
int AppendHex(char* path, const char* prefix, uint32_t value) {
    char digits[9];
    for (int i = 7; i >= 0; --i, value >>= 4) digits[i] = "0123456789ABCDEF"[value & 15];
    digits[8] = 0;
    return AppendText(path, MAX_PATH, prefix) && AppendText(path, MAX_PATH, digits);
}

}  // namespace

int MakeSaverTargetPath(char* path) {
    return GetWindowsFolder(path, MAX_PATH) && MakeSaverTargetPath(path, saverFileName);
}

int MakeEntryPaths(uint32_t index, uint16_t firstFileNumber, const uint8_t* extension,
                   FolderLevelReached reached, char* target, char* temporary, uint32_t attempt) {
    char modulePath[MAX_PATH];
    int named =
        index == 0 ? MakeSaverTargetPath(target)
                   : GetWindowsFolder(target, MAX_PATH) && GetModulePath(appInstance, modulePath) &&
                         MakeDataFolderPath(target, modulePath, reached) &&
                         MakeTargetPath(index, firstFileNumber, extension, modulePath, target);
    if (!named)
        return 0;
    CopyText(temporary, MAX_PATH, target);
    temporary[FindLast(temporary, '\\') + 1] = 0;
    return AppendHex(temporary, "~VLT", GetCurrentProcessId() + attempt) &&
           AppendHex(temporary, ".", index);
}

int MakeJournalPath(uint32_t slot, char* path) {
    return GetWindowsFolder(path, MAX_PATH) && AppendSeparator(path, MAX_PATH) &&
           AppendHex(path, "~VLJ", slot);
}
