// The check for a screen saver of the installer's name that is already in
// the Windows directory.
#pragma once

#include "stub/platform/win32.h"

// Looks for <installer name up to its last '.'>.SCR in the Windows
// directory (a file or a folder, any letter case). When there is one, asks
// whether it may be replaced; on No, tells the user to rename the installer.
// Returns 1 to go on (nothing found, Yes, the question could not be shown,
// or the module path or Windows directory could not be had) and 0 to stop.
// What stood at the saver file's path when CheckExistingSaver ran: its
// attributes, times and size, the last access time left out; all zero when
// nothing stood there.
extern WIN32_FILE_ATTRIBUTE_DATA askedSaver;

// Notes what stands at the saver file's name first, for
// MayReplaceChangedSaver.
int CheckExistingSaver(HINSTANCE instance);

// Compares what stands at the saver file's path `target` with what stood
// there when CheckExistingSaver ran. When a file or folder is there that
// was not, or changed since (another installer wrote it), asks again
// whether it may be replaced. Returns 1 to replace it, 0 when the user says
// No.
int MayReplaceChangedSaver(const char* target);
