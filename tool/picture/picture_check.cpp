// Decoding a picture as the slide-show saver does.
#include "tool/picture/picture_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/payload/little_endian.h"
#include "core/slideshow/picture_orientation.h"
#include "core/slideshow/stb_codecs.h"

namespace veltrane {
namespace {

// The file as the decoder reads it through stb's callbacks, which tell
// whether the decoder asked for bytes after the last one.
struct Reader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    bool wantedMore = false;
};

int Read(void* user, char* data, int size) {
    auto* r = static_cast<Reader*>(user);
    const size_t left = r->bytes.size() - r->at;
    if (left == 0) {
        r->wantedMore = true;
        return 0;
    }
    const size_t n = std::min(left, static_cast<size_t>(size));
    std::memcpy(data, r->bytes.data() + r->at, n);
    r->at += n;
    return static_cast<int>(n);
}

void Skip(void* user, int n) {
    auto* r = static_cast<Reader*>(user);
    if (n < 0)
        r->at -= std::min(r->at, static_cast<size_t>(-static_cast<long long>(n)));
    else
        r->at = std::min(r->bytes.size(), r->at + static_cast<size_t>(n));
}

int AtEnd(void* user) {
    auto* r = static_cast<Reader*>(user);
    return r->at >= r->bytes.size();
}

const stbi_io_callbacks Callbacks = {Read, Skip, AtEnd};

// True when an uncompressed BMP's header places its last row past the end
// of the file: stb would fill such a picture in with black, after taking the
// memory its header claims (a 154-byte file may claim gigabytes).
bool BmpEndsEarly(std::span<const uint8_t> b) {
    if (b.size() < 34 || ReadLe32(b.data() + 14) < 40)
        return false;  // an OS/2 header: left to the decoder
    const uint32_t offset = ReadLe32(b.data() + 10);
    const int64_t width = static_cast<int32_t>(ReadLe32(b.data() + 18));
    const int64_t height =
        std::abs(static_cast<int64_t>(static_cast<int32_t>(ReadLe32(b.data() + 22))));
    const uint32_t bits = ReadLe16(b.data() + 28);
    const uint32_t compression = ReadLe32(b.data() + 30);
    // BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS; run-length data has no
    // fixed size.
    if ((compression != 0 && compression != 3 && compression != 6) || width <= 0 || height == 0 ||
        bits == 0 || bits > 32)
        return false;
    const int64_t row = (width * bits + 7) / 8;
    const int64_t stride = (width * bits + 31) / 32 * 4;
    // The last row's padding may be missing.
    return static_cast<int64_t>(offset) + stride * (height - 1) + row >
           static_cast<int64_t>(b.size());
}

uint32_t ReadBe32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

bool HasTransparency(const uint8_t* pixels, size_t count, int channels) {
    if (channels != 2 && channels != 4)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (pixels[i * static_cast<size_t>(channels) + static_cast<size_t>(channels) - 1] != 255)
            return true;
    return false;
}

}  // namespace

DecodedPicture DecodePicture(std::span<const uint8_t> bytes) {
    DecodedPicture picture;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    picture.kind = SniffPicture(text.substr(0, 32));
    if (picture.kind == PictureKind::Unknown) {
        picture.fault = PictureFault::NotAPicture;
        return picture;
    }
    if (picture.kind == PictureKind::Jpeg)
        picture.orientation = JpegOrientation(text);

    Reader header{bytes};
    if (!stbi_info_from_callbacks(&Callbacks, &header, &picture.width, &picture.height,
                                  &picture.channels)) {
        const std::string_view why = stbi_failure_reason();
        // stb refuses a PNG of more than 1 GiB raw at its header.
        if (picture.kind == PictureKind::Png && bytes.size() >= 24) {
            const uint32_t width = ReadBe32(bytes.data() + 16),
                           height = ReadBe32(bytes.data() + 20);
            if (uint64_t(width) * height > PictureScaleBytesMax && width <= INT32_MAX &&
                height <= INT32_MAX) {
                picture.width = static_cast<int>(width);
                picture.height = static_cast<int>(height);
                picture.fault = PictureFault::TooLarge;
                return picture;
            }
        }
        picture.fault = header.wantedMore ? PictureFault::Truncated : PictureFault::Undecodable;
        picture.reason = std::string(why);
        return picture;
    }
    if (picture.kind == PictureKind::Bmp && BmpEndsEarly(bytes)) {
        picture.fault = PictureFault::Truncated;
        return picture;
    }
    // GIF and 16-bit PNG channels decode to bytes: the count the decoder
    // answers for the pixels is at most 4 per pixel.
    const uint64_t decoded = uint64_t(picture.width) * uint64_t(picture.height) *
                             uint64_t(std::max(picture.channels, 1));
    if (picture.width <= 0 || picture.height <= 0 || decoded > PictureScaleBytesMax) {
        picture.fault = PictureFault::TooLarge;
        return picture;
    }

    Reader reader{bytes};
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_callbacks(&Callbacks, &reader, &width, &height, &channels, 0);
    std::unique_ptr<uint8_t, void (*)(void*)> owned(pixels, stbi_image_free);
    if (!pixels || reader.wantedMore) {
        const std::string_view why = pixels ? "" : stbi_failure_reason();
        picture.fault = reader.wantedMore || why == "outofdata" ? PictureFault::Truncated
                                                                : PictureFault::Undecodable;
        picture.reason = std::string(why);
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.channels = channels;
    picture.transparent = HasTransparency(pixels, size_t(width) * size_t(height), channels);
    picture.pixels = std::move(owned);
    return picture;
}

}  // namespace veltrane
