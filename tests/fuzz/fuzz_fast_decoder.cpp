// Fuzz target: the installer's decoder and the host's fast decoder agree on
// any stream and any lengths: the same status, the same bytes (on a failure
// the one's output a prefix of the other's, as they write in blocks of
// different sizes), and the same window bytes left to the next entry. Each
// input is expanded twice in a row, so that the second expansion starts
// from what the first left.
//
// Input layout (as for the decoder target): expandedLength (3 bytes,
// little-endian, low 20 bits: below 1 MiB), storedLength (4 bytes,
// little-endian, cut to the bytes present), then the stream's bytes.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/decode/fast_decoder.h"
#include "core/decode/memory_io.h"
#include "core/decode/window_decoder.h"

namespace {

struct Collect {
    std::vector<uint8_t> bytes;
    static int32_t Write(void* context, const uint8_t* buffer, int32_t count) {
        auto* self = static_cast<Collect*>(context);
        self->bytes.insert(self->bytes.end(), buffer, buffer + count);
        return count;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) {
        return 0;
    }
    const uint32_t expandedLength = (data[0] | data[1] << 8 | data[2] << 16) & 0xFFFFF;
    const uint32_t claimed = data[3] | data[4] << 8 | data[5] << 16 | uint32_t(data[6]) << 24;
    const uint32_t storedLength = std::min<uint32_t>(claimed, static_cast<uint32_t>(size - 7));
    const uint8_t* stored = data + 7;

    auto installer = std::make_unique<ExpandState>();
    auto fast = std::make_unique<FastDecoderState>();
    *installer = ExpandState{};
    ResetFastDecoder(*fast);
    for (int round = 0; round < 2; ++round) {
        MemoryReader reader{stored, storedLength, 0};
        Collect a;
        Collect b;
        const ExpandResult small = ExpandStream(*installer, MemorySource(reader),
                                                ByteSink{Collect::Write, &a}, expandedLength,
                                                storedLength);
        const ExpandResult large =
            FastExpandStream(*fast, stored, storedLength, ByteSink{Collect::Write, &b},
                             expandedLength);
        if (small.status != large.status) {
            std::abort();
        }
        const size_t common = std::min(a.bytes.size(), b.bytes.size());
        if (!std::equal(a.bytes.begin(), a.bytes.begin() + static_cast<std::ptrdiff_t>(common),
                        b.bytes.begin())) {
            std::abort();
        }
        if (small.status == ExpandOk && a.bytes != b.bytes) {
            std::abort();
        }
        if (!std::equal(fast->carried, fast->carried + WindowCarried,
                        installer->window.slidingWindow + WindowFill)) {
            std::abort();
        }
    }
    return 0;
}
