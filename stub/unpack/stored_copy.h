// Copying one stored (uncompressed) payload entry from the running executable
// into a target file, through the platform's file handles.
#pragma once

#include <stdint.h>

#include "stub/platform/win32.h"
#include "stub/unpack/entry_status.h"

// Size of the buffer CopyStoredEntry copies through.
const uint32_t CopyBufferSize = 2048;

// Copies the stored entry of `storedLength` bytes at `dataOffset` of the
// open executable `payload` to the open file `target`, through `buffer`
// (CopyBufferSize bytes). Returns EntryOk when all the entry's bytes were
// written, EntryDamaged when a read fails or the executable ends early,
// EntryNotWritten when a write comes up short. Closes nothing.
EntryStatus CopyStoredEntry(HFILE payload, uint32_t dataOffset, uint32_t storedLength, uint8_t* buffer,
                    HFILE target);
