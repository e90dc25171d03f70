// The installer's target names over the running system: the naming rules of
// names/target_names.h fed with the module path and the Windows directory
// the system reports, and beside each target the temporary file that the
// extraction writes first. Paths are built in MAX_PATH buffers; a name that
// would not fit is refused (result 0), never cut.
#pragma once

#include <stdint.h>

#include "core/names/target_names.h"

// Fills `path` (MAX_PATH bytes) with the saver file's target path: the
// Windows directory, a separator and saverFileName, all upper-cased.
// Returns 0 when the Windows directory cannot be had or the path does not fit.
int MakeSaverTargetPath(char* path);

// Fills `target` and `temporary` (MAX_PATH bytes each) with the target path
// of catalogue entry `index` (`extension` is its 4-byte field) and the
// temporary file it is written to first: "~VLT", this process's id plus
// `attempt`, '.' and the index, in hexadecimal, in the target's folder, a
// name that no target name can equal; a name that is taken is left for the
// next attempt's. `reached` is called at each level of the data folder
// (entries from index 1 on), where the extraction creates it. Returns 0 when
// either path would be longer than 259 characters or the system's paths
// cannot be had.
int MakeEntryPaths(uint32_t index, uint16_t firstFileNumber, const uint8_t* extension,
                   FolderLevelReached reached, char* target, char* temporary, uint32_t attempt = 0);

// Fills `path` (MAX_PATH bytes) with the path of the installation journal
// in `slot`: the Windows directory, a separator, "~VLJ" and the slot in
// hexadecimal. Returns 0 when the Windows directory cannot be had or the
// path does not fit.
int MakeJournalPath(uint32_t slot, char* path);
