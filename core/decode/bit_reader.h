// The bit reader of the compressed entry format: bits in file order, each
// byte from its most significant bit down, taken from the block input
// stream and never beyond the entry's stored bytes. Once those are used up
// it supplies zero bits and counts the zero bytes it made up, so the caller
// can tell whether the decoding needed more bits than the entry holds, or
// left some of them unused.
//
// The buffer holds up to 32 bits and is topped up to at least 25 before
// each code: no symbol's code is longer than 21 bits (MaxCodeBits) and no
// distance's longer than 14, so the walk down the tree and the distance
// take their bits without looking at the count.
#pragma once

#include <stdint.h>

#include "core/decode/block_streams.h"
#include "core/decode/force_inline.h"

struct BitReader {
    uint32_t bitBuffer;        // bitCount unused bits at the top, next bit in bit 31; below them 0
    uint32_t bitCount;         // 0 ... 32
    uint32_t storedRemaining;  // the entry's stored bytes not yet taken from the input
    uint32_t paddingBytes;     // zero bytes supplied after the stored bytes ran out
};

// Bits that FillBits guarantees: enough for any one code.
constexpr uint32_t FilledBits = 25;

// Clears the held bits and sets the entry's stored length.
inline void ResetBitReader(BitReader& bits, uint32_t storedLength) {
    bits.bitBuffer = 0;
    bits.bitCount = 0;
    bits.storedRemaining = storedLength;
    bits.paddingBytes = 0;
}

// Tops the buffer up to at least 25 bits, a byte at a time. Once per code,
// not per bit: a call of its own.
void FillBits(BitReader& bits, InputStream& input, const ByteSource& source);

// The next held bit, 0 or 1; FillBits must have run since enough bits
// were taken.
VELTRANE_FORCE_INLINE uint32_t TakeHeldBit(BitReader& bits) {
    uint32_t bit = bits.bitBuffer >> 31;
    bits.bitBuffer <<= 1;
    --bits.bitCount;
    return bit;
}

// The next `count` held bits, 1 ... 25, the first one most significant.
VELTRANE_FORCE_INLINE uint32_t TakeHeldBits(BitReader& bits, uint32_t count) {
    uint32_t value = bits.bitBuffer >> (32 - count);
    bits.bitBuffer <<= count;
    bits.bitCount -= count;
    return value;
}

// The next bit, 0 or 1.
VELTRANE_FORCE_INLINE uint32_t TakeBit(BitReader& bits, InputStream& input,
                                       const ByteSource& source) {
    FillBits(bits, input, source);
    return TakeHeldBit(bits);
}

// The next `count` bits, 1 ... 25, the first one most significant.
VELTRANE_FORCE_INLINE uint32_t TakeBits(BitReader& bits, InputStream& input,
                                        const ByteSource& source, uint32_t count) {
    FillBits(bits, input, source);
    return TakeHeldBits(bits, count);
}

// The next 8 bits, the first one most significant.
VELTRANE_FORCE_INLINE uint32_t TakeEightBits(BitReader& bits, InputStream& input,
                                             const ByteSource& source) {
    return TakeBits(bits, input, source, 8);
}

// True when the bits taken so far reach into the zero bytes made up after
// the stored data: the stream needed more than the entry holds.
inline bool ReadBeyondStored(const BitReader& bits) {
    return bits.paddingBytes * 8u > bits.bitCount;
}

// True when a whole stored byte or more is left unused: the symbols ended
// before the stored data did. Only the zero bits that pad the last stored
// byte may be left over.
inline bool StoredBytesLeft(const BitReader& bits) {
    return bits.storedRemaining != 0 || bits.bitCount >= 8u + bits.paddingBytes * 8u;
}
