// Target names over the running system's paths.
#include "app/target_names.h"

#include "app/program_state.h"
#include "platform/system_paths.h"
#include "platform/win32.h"

namespace {

void CreateLevel(const char* path) {
    CreateDirectoryA(path, 0);
}

// Fills `path` with the data folder and `modulePath` (MAX_PATH bytes) with
// the module path it was named from.
int BuildDataFolder(char* path, char* modulePath, FolderLevelReached reached) {
    return GetWindowsFolder(path, MAX_PATH) && GetModulePath(appInstance, modulePath) &&
           MakeDataFolderPath(path, modulePath, reached);
}

}  // namespace

int MakeSaverTargetPath(char* path) {
    return GetWindowsFolder(path, MAX_PATH) && MakeSaverTargetPath(path, saverFileName);
}

int MakeDataFolderPath(char* path) {
    char modulePath[MAX_PATH];
    return BuildDataFolder(path, modulePath, PassFolderLevel);
}

int MakeEntryTarget(uint32_t index, uint16_t firstFileNumber, const uint8_t* extension,
                    char* path) {
    char modulePath[MAX_PATH];
    return BuildDataFolder(path, modulePath, CreateLevel) &&
           MakeTargetPath(index, firstFileNumber, extension, modulePath, path);
}
