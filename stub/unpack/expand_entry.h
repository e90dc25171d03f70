// Expansion of one compressed payload entry from the running executable into
// a target file, through the platform's file handles. The decoder's state is
// held once, program-wide, and serves one entry at a time.
#pragma once

#include <stdint.h>

#include "stub/platform/win32.h"
#include "stub/unpack/entry_status.h"

// Expands the `storedLength` bytes at `dataOffset` of the open executable
// `input` into exactly `expandedLength` bytes written to the open file
// `output`. Closes neither. Returns EntryOk when the output received the
// whole entry; EntryDamaged when the executable ended or failed before
// `storedLength` bytes were read or the stream does not fit its lengths (it
// needs bits beyond the stored bytes, runs past `expandedLength` or leaves
// stored bytes unused: ExpandStream's damage statuses, the same verdict the
// authoring tool gives); EntryNotWritten when a write came up short (disk
// full). On a failure the output may hold part of the entry: callers write
// to a temporary file.
EntryStatus ExpandEntry(HFILE input, uint32_t dataOffset, uint32_t expandedLength,
                        uint32_t storedLength, HFILE output);
