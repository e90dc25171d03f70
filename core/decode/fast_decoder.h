// The host's decoder of the compressed entry format: the model of
// huffman_model.h and the verdicts of ExpandStream, bit for bit, built for
// speed rather than size. It decodes from memory into memory:
//   - the stored bytes are read through a 64-bit buffer, most significant
//     bit first, loaded once per symbol without a branch (one load holds at
//     least 57 bits: a symbol's code and its distance take at most 35); the
//     last few stored bytes are read from a copy padded with zero bytes;
//   - the walk down the tree takes two levels a step through an index of
//     the ways down two levels from every internal node (`below`), kept
//     current through every exchange and rebuild of the model;
//   - the model is raised along the path the walk recorded, and the scan of
//     an exchange looks at 8 weights at a time (SSE2, where the target has
//     it);
//   - the output is a linear buffer whose last 4096 bytes are the window, so
//     a copy reads behind its own position without wrapping, 16 bytes at a
//     time where the distance allows, 8 where it allows that, a copy of
//     distance 0 as a fill and a shorter period a whole number of periods
//     at a time (24-bit pictures repeat their pixels at distance 2); the
//     buffer goes to the sink a chunk at a time and its last 4096 bytes
//     move to the front.
// Used by the authoring tool; the installer keeps the small ExpandStream.
#pragma once

#include <stdint.h>

#include "core/decode/block_streams.h"
#include "core/decode/huffman_model.h"
#include "core/decode/stream_format.h"
#include "core/decode/window_decoder.h"

// Bytes decoded between two writes to the sink.
constexpr uint32_t FastDecodeChunk = 1u << 16;
// Room behind a chunk: a copy may start at the chunk's last byte and run on
// for up to MaxCopyLength bytes, and its widest stores (8 bytes from the
// copy's last 8-byte step) end at most 7 bytes past the copy's own end.
constexpr uint32_t FastDecodeSlack = MaxCopyLength + 8;
// Window positions that an entry leaves to the next (4066 ... 4095).
constexpr int WindowCarried = WindowSize - WindowFill;

// An entry of FastDecoderState::below: for internal node n and the next two
// bits b0 b1, slot 2 * b0 + b1 (16 bits each, slot 0 lowest) tells where
// the walk goes. Node n1 = child[n] + b0; when n1 is internal, the slot is
// child[n1] + b1 with TwoBitsTaken set, else n1 itself (a leaf after one
// bit). Only an internal node's entry is kept.
constexpr uint32_t TwoBitsTaken = 0x8000;

struct FastDecoderState {
    HuffmanModel model;
    // The ways down two levels from each internal node (see TwoBitsTaken).
    uint64_t below[NodeCount];
    // Window positions 4066 ... 4095 as the last entry left them (0 before
    // the first), the bytes a damaged stream may read before writing them.
    uint8_t carried[WindowCarried];
    // The window (the first 4096 bytes), then a chunk of output and slack.
    uint8_t buffer[WindowSize + FastDecodeChunk + FastDecodeSlack];
};

// Expands the entry whose compressed data is stored[0 ... storedLength-1]
// into expandedLength bytes for sink, exactly as ExpandStream would: the
// same bytes and the same status (never ExpandTruncated or
// ExpandReadFailed: the data is in memory). The sink receives the bytes in
// chunks of up to FastDecodeChunk bytes; on a failure it holds the chunks
// written before it. `produced` counts the bytes the sink took.
ExpandResult FastExpandStream(FastDecoderState& state, const uint8_t* stored, uint32_t storedLength,
                              const ByteSink& sink, uint32_t expandedLength);

// Clears what one entry leaves to the next, as for a fresh installer run.
void ResetFastDecoder(FastDecoderState& state);
