// The decoding loop: one symbol at a time, literal or copy, every byte
// through WritePtr and into the window. This is the installer's hot loop, so
// the bit reader and the window position live in locals for its duration and
// every call in it is inline.
#include "core/decode/window_decoder.h"

#include "core/decode/symbol_decoder.h"

void ResetWindow(SlidingWindow& window) {
    for (int i = 0; i < WindowFill; ++i) {
        window.slidingWindow[i] = WindowFillByte;
    }
    window.windowPos = WindowFill;
}

// Every part of the decoder's state, reset for the next entry.
static void ResetForEntry(ExpandState& state, uint32_t expandedLength, uint32_t storedLength) {
    ResetInputStream(state.input);
    ResetOutputStream(state.output);
    ResetBitReader(state.bitReader, storedLength);
    if (expandedLength != 0) {
        ResetTree(state.model);
        ResetWindow(state.window);
    }
}

ExpandResult ExpandStream(ExpandState& state, const ByteSource& source, const ByteSink& sink,
                          uint32_t expandedLength, uint32_t storedLength) {
    ExpandResult result = {ExpandOk, 0};
    ResetForEntry(state, expandedLength, storedLength);
    if (expandedLength == 0) {
        return result;
    }

    // A local copy: nothing can alias it, so its fields stay in registers
    // while the loop stores bytes into the buffers.
    BitReader bits = state.bitReader;
    HuffmanModel& model = state.model;
    InputStream& input = state.input;
    OutputStream& output = state.output;
    uint8_t* window = state.window.slidingWindow;
    uint32_t pos = state.window.windowPos;
    uint32_t produced = 0;
    int written = 1;

    while (produced < expandedLength) {
        int symbol = DecodeSymbol(model, bits, input, source);
        uint32_t distance = 0;
        if (symbol >= LiteralCount) {
            distance = static_cast<uint32_t>(DecodeDistance(bits, input, source));
        }
        if (input.readStatus != ReadOk) {
            break;
        }
        if (ReadBeyondStored(bits)) {
            result.status = ExpandUsedUp;
            break;
        }
        // A literal goes through the copy loop as a copy of length 1 of
        // itself, stored at windowPos first: one inlined WritePtr, not two.
        uint32_t length = 1;
        uint32_t from = pos;
        if (symbol < LiteralCount) {
            window[pos] = static_cast<uint8_t>(symbol);
        } else {
            length = static_cast<uint32_t>(symbol - CopyLengthBias);
            if (length > expandedLength - produced) {
                result.status = ExpandPastEnd;
                break;
            }
            // Each byte is read before the next is stored, so an overlapping
            // copy repeats the last distance + 1 bytes.
            from = pos - distance - 1;
        }
        for (uint32_t i = 0; i < length; ++i) {
            uint8_t value = window[from & WindowMask];
            ++from;
            written &= WritePtr(output, sink, value, expandedLength);
            window[pos] = value;
            pos = (pos + 1) & WindowMask;
        }
        produced += length;
        if (!written) {
            result.status = ExpandWriteFailed;
            break;
        }
    }
    if (input.readStatus != ReadOk) {
        result.status = input.readStatus == ReadFailed ? ExpandReadFailed : ExpandTruncated;
    } else if (result.status == ExpandOk && StoredBytesLeft(bits)) {
        result.status = ExpandBytesLeft;
    }

    result.produced = output.writtenBytes;
    state.bitReader = bits;
    state.window.windowPos = pos;
    return result;
}
