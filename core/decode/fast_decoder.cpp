// The host's fast decoding loop.
#include "core/decode/fast_decoder.h"

#include <string.h>

#include "core/decode/distance_code.h"
#include "core/decode/wide_weight_scan.h"

namespace {

inline uint64_t LoadBigEndian64(const uint8_t* p) {
    uint64_t v;
    memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

// Bytes of zero padding behind the last stored bytes: a load 8 bytes wide
// at the furthest bit a failing symbol can reach.
constexpr uint32_t TailBytes = 32;

// The two slots of a below entry that start with child n1 (one half).
inline uint32_t WaysThrough(const uint16_t* child, uint32_t n1) {
    const uint32_t e = child[n1];
    if (e >= static_cast<uint32_t>(NodeCount)) {
        return n1 | n1 << 16;
    }
    return (e | TwoBitsTaken) | ((e + 1) | TwoBitsTaken) << 16;
}

inline uint64_t WaysBelow(const uint16_t* child, uint32_t n) {
    return WaysThrough(child, child[n]) | uint64_t{WaysThrough(child, child[n] + 1u)} << 32;
}

// Keeps FastDecoderState::below current. An entry depends only on the node's
// children and grandchildren: when the subtrees at x and y change places,
// their entries go with them, and in the parents of x and y only the half
// that leads through x or y changes.
struct BelowWatch {
    uint64_t* below;
    VELTRANE_FORCE_INLINE void Exchanged(const HuffmanModel& model, uint32_t x, uint32_t y) const {
        const uint64_t atX = below[x];
        below[x] = below[y];
        below[y] = atX;
        Through(model, x);
        Through(model, y);
    }
    VELTRANE_FORCE_INLINE void Through(const HuffmanModel& model, uint32_t n1) const {
        const uint32_t p = model.nodeParent[n1];
        const uint32_t half = n1 - model.nodeChild[p];
        uint64_t entry = below[p];
        entry &= ~(uint64_t{0xFFFFFFFF} << (32 * half));
        entry |= uint64_t{WaysThrough(model.nodeChild, n1)} << (32 * half);
        below[p] = entry;
    }
    void Rebuilt(const HuffmanModel& model) const {
        for (uint32_t n = 0; n < static_cast<uint32_t>(NodeCount); ++n) {
            if (model.nodeChild[n] < static_cast<uint32_t>(NodeCount)) {
                below[n] = WaysBelow(model.nodeChild, n);
            }
        }
    }
};

// The decoding loop's state between two runs.
struct Cursor {
    uint64_t bitPos;    // bits of the stream taken
    uint64_t entryEnd;  // buffer index at which the entry's expandedLength is reached
    uint32_t out;       // buffer index of the next output byte
};

// Decodes symbols while the output is below stop and, for the run over the
// stored bytes in place, while a load 8 bytes wide stays inside them
// (bitPos below bitStop). `source` holds stream byte sourceFirst at index
// 0. The tail run, over a zero-padded copy of the last bytes, checks each
// symbol against the stored length instead.
template <bool Tail>
ExpandStatus Run(HuffmanModel& model, uint64_t* below, uint8_t* buffer, Cursor& cursor,
                 uint32_t stop, const uint8_t* source, uint64_t sourceFirst, uint64_t bitStop,
                 uint64_t storedBits) {
    const uint16_t* child = model.nodeChild;
    const BelowWatch watch{below};
    uint64_t bitPos = cursor.bitPos;
    uint32_t out = cursor.out;
    const uint64_t entryEnd = cursor.entryEnd;
    ExpandStatus status = ExpandOk;
    while (out < stop && (Tail || bitPos < bitStop)) {
        const uint64_t word = LoadBigEndian64(source + ((bitPos >> 3) - sourceFirst))
                              << (bitPos & 7);
        uint64_t bits = word;
        uint16_t path[MaxPathNodes];
        int depth = 0;
        uint32_t node = RootNode;
        uint32_t e;
        // Two levels a step; a step that meets a leaf after one bit ends
        // on it, and the next step finds it a leaf. The path is the one a
        // level a step would record, and its depth - 1 the bits taken; bits
        // moves on by two a step whatever the step took, so that the next
        // step's slot does not wait for this one's way.
        for (;;) {
            path[depth++] = static_cast<uint16_t>(node);
            e = child[node];
            if (e >= static_cast<uint32_t>(NodeCount)) {
                break;
            }
            // 16 times the slot, the next two bits.
            const uint32_t way =
                static_cast<uint32_t>(below[node] >> ((bits >> 58) & 0x30)) & 0xFFFF;
            path[depth] = static_cast<uint16_t>(e + static_cast<uint32_t>(bits >> 63));
            depth += static_cast<int>(way / TwoBitsTaken);
            bits <<= 2;
            node = way & (TwoBitsTaken - 1);
        }
        uint32_t taken = static_cast<uint32_t>(depth - 1);
        bits = word << taken;
        uint32_t symbol = e - NodeCount;
        uint32_t distance = 0;
        if (symbol >= static_cast<uint32_t>(LiteralCount)) {
            DistancePrefix prefix = distancePrefixes.entry[bits >> 60];
            uint32_t length = prefix.length + static_cast<uint32_t>(DistanceLowBits);
            distance = static_cast<uint32_t>(bits >> (64 - length)) -
                       (static_cast<uint32_t>(prefix.offset) << DistanceLowBits);
            taken += length;
        }
        if (Tail && bitPos + taken > storedBits) {
            status = ExpandUsedUp;
            break;
        }
        bitPos += taken;
        BumpWeightAlongPath<WideWeightScan>(model, static_cast<int>(symbol), path, depth, watch);
        if (symbol < static_cast<uint32_t>(LiteralCount)) {
            buffer[out++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint32_t length = symbol - CopyLengthBias;
        if (length > entryEnd - out) {
            status = ExpandPastEnd;
            break;
        }
        uint8_t* to = buffer + out;
        const uint8_t* from = to - distance - 1;
        if (distance >= 15) {
            // Each 16 bytes come from at least 16 bytes behind: no overlap
            // within one move. 32 bytes cover the longest copy.
            memcpy(to, from, 16);
            memcpy(to + 16, from + 16, 16);
        } else if (distance >= 7) {
            // 8 bytes from at least 8 bytes behind at a time.
            for (uint32_t i = 0; i < length; i += 8) {
                memcpy(to + i, from + i, 8);
            }
        } else if (distance == 0) {
            memset(to, *from, length);
        } else {
            // A copy that repeats the last distance + 1 bytes: the first
            // `step` bytes one at a time (the smallest whole number of
            // periods of at least 8 bytes), then 8 bytes at a time from one
            // step behind, which the copy has already written.
            const uint32_t period = distance + 1;
            const uint32_t step = (8 + distance) / period * period;
            const uint32_t head = length < step ? length : step;
            for (uint32_t i = 0; i < head; ++i) {
                to[i] = from[i];
            }
            for (uint32_t i = step; i < length; i += 8) {
                memcpy(to + i, to + i - step, 8);
            }
        }
        out += length;
    }
    cursor.bitPos = bitPos;
    cursor.out = out;
    return status;
}

}  // namespace

void ResetFastDecoder(FastDecoderState& state) {
    memset(state.carried, 0, sizeof state.carried);
}

ExpandResult FastExpandStream(FastDecoderState& state, const uint8_t* stored, uint32_t storedLength,
                              const ByteSink& sink, uint32_t expandedLength) {
    ExpandResult result = {ExpandOk, 0};
    if (expandedLength == 0) {
        return result;
    }
    ResetTree(state.model);
    BelowWatch{state.below}.Rebuilt(state.model);
    uint8_t* buffer = state.buffer;
    // The window as a linear history: ring positions 4066 ... 4095 (what the
    // last entry left), then 0 ... 4065 (spaces); the first byte produced
    // goes to ring position 4066, right behind them.
    memcpy(buffer, state.carried, WindowCarried);
    memset(buffer + WindowCarried, WindowFillByte, WindowFill);

    const uint64_t storedBits = uint64_t{storedLength} * 8;
    // Loads 8 bytes wide from the stored bytes in place while they stay
    // inside them; then from a zero-padded copy of the rest.
    const uint64_t bitStop = storedLength >= 8 ? (uint64_t{storedLength} - 7) * 8 : 0;
    uint8_t tail[TailBytes];
    bool tailReady = false;
    uint64_t tailFirst = 0;

    Cursor cursor = {0, uint64_t{WindowSize} + expandedLength, WindowSize};
    uint64_t decoded = 0;  // bytes decoded into the buffer before the current chunk
    ExpandStatus status = ExpandOk;
    for (;;) {
        const uint32_t chunkEnd = static_cast<uint32_t>(
            cursor.entryEnd < WindowSize + FastDecodeChunk ? cursor.entryEnd
                                                           : WindowSize + FastDecodeChunk);
        if (cursor.bitPos < bitStop) {
            status = Run<false>(state.model, state.below, buffer, cursor, chunkEnd, stored, 0,
                                bitStop, storedBits);
        }
        if (status == ExpandOk && cursor.out < chunkEnd) {
            if (!tailReady) {
                tailFirst = cursor.bitPos >> 3;
                memset(tail, 0, sizeof tail);
                if (tailFirst < storedLength) {
                    memcpy(tail, stored + tailFirst, static_cast<size_t>(storedLength - tailFirst));
                }
                tailReady = true;
            }
            status = Run<true>(state.model, state.below, buffer, cursor, chunkEnd, tail, tailFirst,
                               0, storedBits);
        }
        const uint32_t made = cursor.out - WindowSize;
        if (status != ExpandOk) {
            decoded += made;
            break;
        }
        if (made != 0) {
            int32_t wrote =
                sink.write(sink.context, buffer + WindowSize, static_cast<int32_t>(made));
            if (wrote != static_cast<int32_t>(made)) {
                status = ExpandWriteFailed;
                decoded += made;
                break;
            }
            result.produced += made;
        }
        decoded += made;
        if (cursor.out == cursor.entryEnd) {
            break;
        }
        // The last 4096 bytes become the window for the next chunk.
        memmove(buffer, buffer + cursor.out - WindowSize, WindowSize);
        cursor.entryEnd -= made;
        cursor.out = WindowSize;
    }
    if (status == ExpandOk && storedBits - cursor.bitPos >= 8) {
        status = ExpandBytesLeft;
    }

    // What ring positions 4066 ... 4095 hold now: byte j there was last
    // written by the latest output byte whose index is j modulo 4096.
    for (uint32_t j = 0; j < static_cast<uint32_t>(WindowCarried); ++j) {
        if (decoded > j) {
            uint64_t last = j + (decoded - 1 - j) / WindowSize * WindowSize;
            state.carried[j] = buffer[cursor.out - (decoded - last)];
        }
    }
    result.status = status;
    return result;
}
