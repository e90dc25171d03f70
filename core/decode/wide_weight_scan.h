// The exchange scan of the adaptive model (huffman_model.h) 8 weights at a
// time, for the host's decoder and the compressor; the same result as
// WeightScan, which the stub keeps.
#pragma once

#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/decode/huffman_model.h"

#if defined(__SSE2__)
// The exchange scan 8 weights at a time: k - w saturates to 0 exactly where
// w >= k. The padding behind the sentinel keeps the last load inside the
// array; the sentinel ends the scan.
struct WideWeightScan {
    static VELTRANE_FORCE_INLINE uint32_t FirstNotLighter(const uint16_t* weight, uint32_t n,
                                                          uint16_t k) {
        const __m128i key = _mm_set1_epi16(static_cast<short>(k));
        const __m128i zero = _mm_setzero_si128();
        for (;; n += 8) {
            __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + n));
            int heavier = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(key, w), zero));
            if (heavier != 0) {
                return n + (static_cast<uint32_t>(__builtin_ctz(heavier)) >> 1);
            }
        }
    }
};
#else
using WideWeightScan = WeightScan;
#endif
