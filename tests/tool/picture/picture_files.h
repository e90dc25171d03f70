// Small pictures for tests, written by the stb encoders the picture layer
// compiles: seeded noise (what a photo is to an encoder) in every format the
// slide show reads, and files cut short from them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/slideshow/stb_codecs.h"

namespace testpictures {

using Bytes = std::vector<uint8_t>;

inline void Append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// width x height pixels of `channels` bytes, seeded noise: what a photo is
// to an encoder.
inline Bytes Pixels(int width, int height, int channels) {
    Bytes pixels(size_t(width) * size_t(height) * size_t(channels));
    uint32_t state = 12345;
    for (uint8_t& p : pixels) {
        state = state * 1103515245u + 12345u;
        p = static_cast<uint8_t>(state >> 24);
    }
    return pixels;
}

inline Bytes Png(int width, int height, int channels, const Bytes& pixels) {
    Bytes out;
    stbi_write_png_to_func(Append, &out, width, height, channels, pixels.data(), width * channels);
    return out;
}
inline Bytes Png(int width, int height, int channels = 3) {
    return Png(width, height, channels, Pixels(width, height, channels));
}
inline Bytes Jpeg(int width, int height, int quality = 90, const Bytes* pixels = nullptr) {
    Bytes out;
    Bytes own = pixels ? Bytes{} : Pixels(width, height, 3);
    stbi_write_jpg_to_func(Append, &out, width, height, 3, pixels ? pixels->data() : own.data(),
                           quality);
    return out;
}
inline Bytes Bmp(int width, int height, int channels = 3) {
    Bytes out;
    stbi_write_bmp_to_func(Append, &out, width, height, channels,
                           Pixels(width, height, channels).data());
    return out;
}
inline Bytes Cut(const Bytes& bytes, size_t length) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// A 1 x 1 GIF with a transparent pixel.
inline const Bytes Gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                          0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                          0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                          0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

}  // namespace testpictures
