// The two ways the stub opens files besides the _lopen family, both giving
// handles that _lread, _lwrite, _llseek and _lclose take.
#pragma once

#include "stub/platform/win32.h"

// Opens the file at `path` for reading, sharing it for reading only: while
// the handle is open nobody can write, replace, rename or delete the file.
// Returns the handle, or HFILE_ERROR.
HFILE OpenReadDenyWrite(const char* path);

// Opens the existing file at `path` for reading and writing, shared with
// nobody: fails while any other handle holds it. Returns the handle, or
// HFILE_ERROR.
HFILE OpenExclusive(const char* path);

// Creates the file at `path` for writing, shared with nobody. Fails when any
// file, folder or link of that name exists, so that it never writes through
// a link or over another file. Returns the handle, or HFILE_ERROR.
HFILE CreateNewFile(const char* path);
