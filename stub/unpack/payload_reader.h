// The stub's readers of its own payload. The stub opens its own file once,
// at the start, denying others write and delete access, and reads
// everything through that one handle until it ends: the file that was
// checked is the file that is installed, whatever happens to its name.
#pragma once

#include <stdint.h>

#include "core/payload/file_reader.h"
#include "core/payload/payload_format.h"
#include "stub/platform/win32.h"

// Sum of the installed sizes of the catalogue records, the terminator's
// included, added by ValidatePayload; 0 at program start.
extern uint32_t requiredBytes;

// The handle of the stub's own file, once OpenOwnFile has opened it.
extern HFILE ownFile;

// Opens the running executable into ownFile (readable by others, not
// writable, not deletable, not renamable). Returns 1, or 0 when it cannot
// be opened.
int OpenOwnFile();

// Closes ownFile, so that a test can run the installer again.
void CloseOwnFile();

// Finds the payload in ownFile, opened first when it is not yet, for
// ReadCatalogueHeader and ReadCatalogueEntry: the one way the stub finds
// its catalogue. Returns 1, or 0 when the file is not open or holds no
// payload.
int OpenCatalogue();

// Reads the payload header, or catalogue record `index`, through the
// payload format's decoders. Returns 1, or 0 when it does not lie wholly
// inside the file or cannot be read.
int ReadCatalogueHeader(PayloadHeader* header);
int ReadCatalogueEntry(uint32_t index, PayloadEntry* entry);

// Positions ownFile at the payload's first byte and returns it; the caller
// does not close it. HFILE_ERROR when the file is not open or holds no
// payload.
HFILE OpenPayload();

// Reads the 32 bytes of the payload's saverName into `name` (at least 32
// bytes), without adding a terminator. Leaves `name` untouched when there is
// no payload.
void ReadSaverName(char* name);

// Checks the whole installer before anything is asked: its PE CheckSum,
// when one is set, matches the file; the payload is found, its catalogue
// ended inside the file, every entry's data inside the file, sizes and total
// below 2^31, extensions usable in file names. Adds the installed sizes of
// the records it checked to requiredBytes (all of them when the installer is
// intact; none when the payload or the checksum fails). Returns 1 when the
// installer is intact, 0 when it is damaged or incomplete.
int ValidatePayload();

// A FileReader over an open handle of the executable. `file` is the
// context; `size` the file's size.
struct HandleReader {
    HFILE file;
};

// Sets up `reader` over `handle->file`. Returns 0 when the file's size
// cannot be taken (or is 2^31 bytes or more).
int MakeHandleReader(HandleReader* handle, FileReader* reader);
