// Reading the two codes of the compressed entry format: a symbol in the
// adaptive code (walking the tree from the root, then updating the model)
// and a copy's distance in the fixed distance code.
#pragma once

#include <stdint.h>

#include "core/decode/bit_reader.h"
#include "core/decode/distance_code.h"
#include "core/decode/force_inline.h"
#include "core/decode/huffman_model.h"

// The next symbol, 0 ... 283. It is decoded with the tree as it stood
// before; when this returns the model has been updated for it.
VELTRANE_FORCE_INLINE int DecodeSymbol(HuffmanModel& model, BitReader& bits, InputStream& input,
                                       const ByteSource& source) {
    // A 0 bit goes to the first child (node e), a 1 bit to the second. One
    // fill serves the whole walk: no code is longer than FilledBits.
    FillBits(bits, input, source);
    uint16_t path[MaxPathNodes];
    int depth = 0;
    uint32_t node = RootNode;
    uint32_t e;
    for (;;) {
        path[depth++] = static_cast<uint16_t>(node);
        e = model.nodeChild[node];
        if (e >= static_cast<uint32_t>(NodeCount)) {
            break;
        }
        node = e + TakeHeldBit(bits);
    }
    int symbol = static_cast<int>(e) - NodeCount;
    BumpWeightAlongPath(model, symbol, path, depth);
    return symbol;
}

// The next distance, 0 ... 4095: the first 4 bits tell the prefix's length
// n, and the n + 6 bits of the code less its length's offset are the
// distance.
VELTRANE_FORCE_INLINE int DecodeDistance(BitReader& bits, InputStream& input,
                                         const ByteSource& source) {
    FillBits(bits, input, source);
    DistancePrefix prefix = distancePrefixes.entry[bits.bitBuffer >> 28];
    uint32_t code = TakeHeldBits(bits, prefix.length + static_cast<uint32_t>(DistanceLowBits));
    return static_cast<int>(code) - (prefix.offset << DistanceLowBits);
}
