// The stub's payload readers over _lopen handles of its own executable.
#include "stub/unpack/payload_reader.h"

#include "core/payload/catalogue.h"
#include "core/payload/image_checksum.h"
#include "core/payload/payload_format.h"
#include "core/payload/payload_locator.h"
#include "stub/platform/file_open.h"
#include "stub/platform/system_paths.h"

uint32_t requiredBytes;
HFILE ownFile;

namespace {
// 1 while ownFile is open. (No initialised variable: the stub keeps every
// program-wide variable in zero-filled storage, which takes no file space.)
int ownFileOpen;
}  // namespace

namespace {

int32_t ReadHandleAt(void* context, uint32_t offset, void* buffer, uint32_t count) {
    HFILE file = static_cast<HandleReader*>(context)->file;
    if (_llseek(file, static_cast<LONG>(offset), FILE_BEGIN) != static_cast<LONG>(offset))
        return -1;
    UINT got = _lread(file, buffer, count);
    if (got == static_cast<UINT>(HFILE_ERROR))
        return -1;
    return static_cast<int32_t>(got);
}

// Sets up `reader` over ownFile, opened first when it is not yet, and finds
// the payload. Returns 1 with
// *payloadOffset at the payload's first byte.
int Locate(HandleReader* handle, FileReader* reader, uint32_t* payloadOffset) {
    if (!OpenOwnFile())
        return 0;
    handle->file = ownFile;
    return MakeHandleReader(handle, reader) && LocatePayload(reader, payloadOffset) == LocateOk;
}

}  // namespace

int MakeHandleReader(HandleReader* handle, FileReader* reader) {
    LONG size = _llseek(handle->file, 0, FILE_END);
    if (size < 0)
        return 0;
    reader->readAt = ReadHandleAt;
    reader->size = static_cast<uint32_t>(size);
    reader->context = handle;
    return 1;
}

int OpenOwnFile() {
    char path[MAX_PATH];
    if (!ownFileOpen && GetModulePath(0, path)) {
        ownFile = OpenReadDenyWrite(path);
        ownFileOpen = ownFile != HFILE_ERROR;
    }
    return ownFileOpen;
}

void CloseOwnFile() {
    if (ownFileOpen)
        _lclose(ownFile);
    ownFileOpen = 0;
}

HFILE OpenPayload() {
    HandleReader handle;
    FileReader reader;
    uint32_t payloadOffset = 0;
    if (!Locate(&handle, &reader, &payloadOffset) ||
        _llseek(ownFile, static_cast<LONG>(payloadOffset), FILE_BEGIN) !=
            static_cast<LONG>(payloadOffset))
        return HFILE_ERROR;
    return ownFile;
}

void ReadSaverName(char* name) {
    HFILE payload = OpenPayload();
    if (payload != HFILE_ERROR)
        _lread(payload, name, SaverNameSize);
}

int SumRequiredBytes() {
    HFILE payload = OpenPayload();
    if (payload == HFILE_ERROR)
        return 0;
    uint8_t bytes[PayloadEntrySize];
    _llseek(payload, static_cast<LONG>(PayloadHeaderSize), FILE_CURRENT);
    for (;;) {
        if (_lread(payload, bytes, PayloadEntrySize) != PayloadEntrySize)
            break;
        PayloadEntry entry;
        DecodePayloadEntry(bytes, &entry);
        requiredBytes += InstalledSize(&entry);
        if (IsTerminator(&entry))
            break;
    }
    return 1;
}

int ValidatePayload() {
    HandleReader handle;
    FileReader reader;
    uint32_t payloadOffset = 0;
    if (!Locate(&handle, &reader, &payloadOffset))
        return 0;
    CatalogueSummary summary;
    return VerifyImageChecksum(&reader, 0) <= ChecksumAbsent &&
           ValidateCatalogue(&reader, payloadOffset, &summary) == CatalogueOk;
}
