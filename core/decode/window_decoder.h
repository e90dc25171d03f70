// The window decoder: expands one compressed entry from a byte source into
// a byte sink, turning symbols into literal bytes and copies out of the
// 4096-byte window. All state lives in one fixed-size ExpandState, which the
// installer holds once, program-wide, and reuses entry after entry.
#pragma once

#include <stdint.h>

#include "core/decode/bit_reader.h"
#include "core/decode/block_streams.h"
#include "core/decode/huffman_model.h"
#include "core/decode/stream_format.h"

struct SlidingWindow {
    uint8_t slidingWindow[WindowSize];  // the last 4096 bytes produced, as a ring
    uint32_t windowPos;                 // where the next produced byte goes, 0 ... 4095
};

// Everything the decoder keeps, one struct per component.
struct ExpandState {
    HuffmanModel model;
    BitReader bitReader;
    SlidingWindow window;
    InputStream input;
    OutputStream output;
};

// Fills window positions 0 ... 4065 with spaces and points windowPos at
// 4066. Positions 4066 ... 4095 keep what they held: a stream must not read
// them before its first 30 bytes have overwritten them.
void ResetWindow(SlidingWindow& window);

enum ExpandStatus : int32_t {
    ExpandOk = 0,           // exactly expandedLength bytes went to the sink
    ExpandTruncated = 1,    // the source ended before storedLength bytes were read
    ExpandReadFailed = 2,   // the source reported an error
    ExpandWriteFailed = 3,  // the sink took fewer bytes than asked (disk full)
    // The stream does not fit its lengths; a careful writer never makes one.
    ExpandUsedUp = 4,     // a symbol needed bits beyond the stored bytes
    ExpandPastEnd = 5,    // the last copy runs past expandedLength
    ExpandBytesLeft = 6,  // a whole stored byte or more is left unused at the end
};

struct ExpandResult {
    ExpandStatus status;
    uint32_t produced;  // bytes handed to the sink; expandedLength on success
};

// True for the statuses that say the entry's data is damaged (as opposed
// to a source or sink that failed).
inline bool ExpandDamaged(ExpandStatus status) {
    return status == ExpandUsedUp || status == ExpandPastEnd || status == ExpandBytesLeft;
}

// Expands one entry of expandedLength bytes whose compressed data is the
// next storedLength bytes of source, writing the bytes to sink in blocks.
// Every part of state is reset here first (the model and the window only
// when there is something to expand); nothing carries over from an earlier
// entry but window positions 4066 ... 4095. With expandedLength 0 nothing
// is read or written.
//
// The stream must fit its lengths exactly: its symbols end at
// expandedLength, take no bit beyond the stored bytes, and leave at most the
// zero bits that pad the last stored byte. Anything else ends the entry
// with ExpandUsedUp, ExpandPastEnd or ExpandBytesLeft, before a byte decoded
// from made-up bits or past the end reaches the sink. On success the sink
// received exactly expandedLength bytes; on any failure it holds the
// complete blocks written before it, never more than expandedLength bytes.
ExpandResult ExpandStream(ExpandState& state, const ByteSource& source, const ByteSink& sink,
                          uint32_t expandedLength, uint32_t storedLength);
