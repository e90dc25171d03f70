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

// The catalogue as OpenCatalogue found it last.
HandleReader catalogueHandle;
FileReader catalogueReader;
uint32_t payloadOffset;

int32_t ReadHandleAt(void* context, uint32_t offset, void* buffer, uint32_t count) {
    HFILE file = static_cast<HandleReader*>(context)->file;
    if (_llseek(file, static_cast<LONG>(offset), FILE_BEGIN) != static_cast<LONG>(offset))
        return -1;
    UINT got = _lread(file, buffer, count);
    if (got == static_cast<UINT>(HFILE_ERROR))
        return -1;
    return static_cast<int32_t>(got);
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

int OpenCatalogue() {
    if (!OpenOwnFile())
        return 0;
    catalogueHandle.file = ownFile;
    return MakeHandleReader(&catalogueHandle, &catalogueReader) &&
           LocatePayload(&catalogueReader, &payloadOffset) == LocateOk;
}

int ReadCatalogueHeader(PayloadHeader* header) {
    return ReadPayloadHeader(&catalogueReader, payloadOffset, header) == CatalogueOk;
}

int ReadCatalogueEntry(uint32_t index, PayloadEntry* entry) {
    return ReadPayloadEntry(&catalogueReader, payloadOffset, index, entry) == CatalogueOk;
}

HFILE OpenPayload() {
    if (!OpenCatalogue() || _llseek(ownFile, static_cast<LONG>(payloadOffset), FILE_BEGIN) !=
                                static_cast<LONG>(payloadOffset))
        return HFILE_ERROR;
    return ownFile;
}

void ReadSaverName(char* name) {
    PayloadHeader header;
    if (OpenCatalogue() && ReadCatalogueHeader(&header))
        for (uint32_t i = 0; i < SaverNameSize; ++i)
            name[i] = static_cast<char>(header.saverName[i]);
}

int ValidatePayload() {
    // Nothing is added where the catalogue is not walked.
    CatalogueSummary summary;
    summary.totalInstalledSize = 0;
    int intact = OpenCatalogue() && VerifyImageChecksum(&catalogueReader, 0) <= ChecksumAbsent &&
                 ValidateCatalogue(&catalogueReader, payloadOffset, &summary) == CatalogueOk;
    requiredBytes += summary.totalInstalledSize;
    return intact;
}
