// The installer's target names over the running system: the naming rules of
// names/target_names.h fed with the module path and the Windows directory
// the system reports, and the data folder's levels created as the path
// reaches them. Paths are built in MAX_PATH buffers; a name that would not
// fit is refused (result 0), never cut.
#pragma once

#include <stdint.h>

#include "names/target_names.h"

// Fills `path` (MAX_PATH bytes) with the saver file's target path: the
// Windows directory, a separator and saverFileName, all upper-cased.
// Returns 0 when the Windows directory cannot be had or the path does not fit.
int MakeSaverTargetPath(char* path);

// Fills `path` (MAX_PATH bytes) with the data folder path, creating nothing.
// Returns 0 when the path cannot be built.
int MakeDataFolderPath(char* path);

// Fills `path` (MAX_PATH bytes) with the target path of catalogue entry
// `index` (1 or more; `extension` is its 4-byte field) and creates each
// level of the data folder on the way (PELLIVAR, VELTRANE, the folder base);
// levels that exist or cannot be made are passed over. Returns 0 when the
// path cannot be built.
int MakeEntryTarget(uint32_t index, uint16_t firstFileNumber, const uint8_t* extension, char* path);
