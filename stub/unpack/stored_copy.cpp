// Copying a stored entry from the executable into its target file.
#include "stub/unpack/stored_copy.h"

EntryStatus CopyStoredEntry(HFILE payload, uint32_t dataOffset, uint32_t storedLength,
                            uint8_t* buffer, HFILE target) {
    if (_llseek(payload, static_cast<LONG>(dataOffset), FILE_BEGIN) !=
        static_cast<LONG>(dataOffset))
        return EntryDamaged;
    uint32_t copied = 0;
    while (copied < storedLength) {
        // Only the entry's own bytes are read, so no read asks past its end.
        UINT wanted =
            storedLength - copied < CopyBufferSize ? storedLength - copied : CopyBufferSize;
        UINT got = _lread(payload, buffer, wanted);
        if (got == static_cast<UINT>(HFILE_ERROR) || got == 0 || got > wanted)
            return EntryDamaged;
        if (_lwrite(target, reinterpret_cast<LPCSTR>(buffer), got) != got)
            return EntryNotWritten;
        copied += got;
    }
    return EntryOk;
}
