// ExpandEntry: the decoder core driven over two file handles.
#include "stub/unpack/expand_entry.h"

#include "core/decode/window_decoder.h"
#include "stub/platform/win32.h"

namespace {

// The decoder's model, window and stream buffers, reused entry after entry.
ExpandState expandState;

int32_t ReadFromHandle(void* context, uint8_t* buffer, int32_t count) {
    UINT got = _lread(*static_cast<HFILE*>(context), buffer, static_cast<UINT>(count));
    return got == static_cast<UINT>(HFILE_ERROR) ? -1 : static_cast<int32_t>(got);
}

int32_t WriteToHandle(void* context, const uint8_t* buffer, int32_t count) {
    UINT put = _lwrite(*static_cast<HFILE*>(context), reinterpret_cast<LPCSTR>(buffer),
                       static_cast<UINT>(count));
    return put == static_cast<UINT>(HFILE_ERROR) ? -1 : static_cast<int32_t>(put);
}

}  // namespace

EntryStatus ExpandEntry(HFILE input, uint32_t dataOffset, uint32_t expandedLength,
                        uint32_t storedLength, HFILE output) {
    if (_llseek(input, static_cast<LONG>(dataOffset), FILE_BEGIN) != static_cast<LONG>(dataOffset))
        return EntryDamaged;
    ByteSource source = {ReadFromHandle, &input};
    ByteSink sink = {WriteToHandle, &output};
    ExpandStatus status = ExpandStream(expandState, source, sink, expandedLength, storedLength).status;
    return status == ExpandOk            ? EntryOk
           : status == ExpandWriteFailed ? EntryNotWritten
                                         : EntryDamaged;
}
