// The bit reader's refill.
#include "core/decode/bit_reader.h"

void FillBits(BitReader& bits, InputStream& input, const ByteSource& source) {
    while (bits.bitCount < FilledBits) {
        uint32_t value = 0;
        if (bits.storedRemaining != 0) {
            value = ReadPtr(input, source, bits.storedRemaining);
            --bits.storedRemaining;
        } else {
            ++bits.paddingBytes;
        }
        bits.bitBuffer |= value << (24 - bits.bitCount);
        bits.bitCount += 8;
    }
}
