// Averaging blocks of pixels in linear light.
#include "core/slideshow/box_reduce.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace veltrane {
namespace {

// sRGB codes and linear light (0 ... 65535), both ways, by table.
struct LightTables {
    uint16_t linear[256];
    uint8_t code[65536];

    LightTables() {
        for (int v = 0; v < 256; ++v) linear[v] = static_cast<uint16_t>(std::lround(Linear(v) * 65535));
        // Each light goes to the nearest code in light: codes change half way
        // between the lights of two neighbouring codes.
        int v = 0;
        for (int light = 0; light < 65536; ++light) {
            while (v < 255 && light * 2 >= linear[v] + linear[v + 1]) ++v;
            code[light] = static_cast<uint8_t>(v);
        }
    }

    static double Linear(int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
};

const LightTables& Tables() {
    static const LightTables tables;
    return tables;
}

}  // namespace

int BoxFactor(double from, int to) {
    if (!(from > 0) || to <= 0)
        return 1;
    const double factor = std::floor(from / to);
    return factor < 1 ? 1 : factor > 64 ? 64 : static_cast<int>(factor);
}

void BoxReduce(const uint8_t* in, int width, int height, int channels, int factorX, int factorY,
               uint8_t* out) {
    const LightTables& tables = Tables();
    const int outWidth = width / factorX, outHeight = height / factorY;
    if (outWidth <= 0 || outHeight <= 0)
        return;
    const size_t rowValues = static_cast<size_t>(outWidth) * static_cast<size_t>(channels);
    const size_t inRow = static_cast<size_t>(width) * static_cast<size_t>(channels);
    const uint32_t count = static_cast<uint32_t>(factorX) * static_cast<uint32_t>(factorY);
    // Sums of one output row; 64 x 64 blocks of 65535 still fit 32 bits.
    std::vector<uint32_t> sums(rowValues);
    for (int y = 0; y < outHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < factorY; ++dy) {
            const uint8_t* from = in + static_cast<size_t>(y * factorY + dy) * inRow;
            for (int x = 0; x < outWidth; ++x) {
                uint32_t* sum = &sums[static_cast<size_t>(x) * static_cast<size_t>(channels)];
                for (int dx = 0; dx < factorX; ++dx)
                    for (int c = 0; c < channels; ++c) sum[c] += tables.linear[*from++];
            }
        }
        uint8_t* to = out + static_cast<size_t>(y) * rowValues;
        for (size_t i = 0; i < rowValues; ++i) to[i] = tables.code[(sums[i] + count / 2) / count];
    }
}

}  // namespace veltrane
