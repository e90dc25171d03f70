// Copying one stored (uncompressed) payload entry from the running executable
// into a target file, through the platform's file handles.
#pragma once

#include <stdint.h>

#include "platform/win32.h"

// Size of the buffer CopyStoredEntry copies through.
const uint32_t CopyBufferSize = 2048;

// Copies the stored entry of `storedLength` bytes at `dataOffset` of the
// open executable `payload` to the open file `target`, through `buffer`
// (CopyBufferSize bytes). Returns 1 when all the entry's bytes were
// written; 0 when a read fails, the executable ends early or a write comes
// up short. Closes nothing.
int CopyStoredEntry(HFILE payload, uint32_t dataOffset, uint32_t storedLength, uint8_t* buffer,
                    HFILE target);
