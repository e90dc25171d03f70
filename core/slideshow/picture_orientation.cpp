// The EXIF orientation of a JPEG and the walk that applies it.
#include "core/slideshow/picture_orientation.h"

#include <cstdint>

namespace veltrane {
namespace {

const int AsStored = 1;

// The TIFF data of an EXIF segment, read in its byte order; every read is
// checked against its end.
class Tiff {
  public:
    explicit Tiff(std::string_view bytes) : bytes_(bytes) {}

    // Reads the byte order mark and the 42 after it; false when neither
    // order is named.
    bool ReadHeader() {
        if (bytes_.substr(0, 2) == "II")
            big_ = false;
        else if (bytes_.substr(0, 2) == "MM")
            big_ = true;
        else
            return false;
        uint32_t magic;
        return Read(2, 2, &magic) && magic == 42;
    }

    // The `size` (2 or 4) byte number at `offset`; false when it lies
    // (partly) outside.
    bool Read(uint64_t offset, int size, uint32_t* value) const {
        if (offset > bytes_.size() || bytes_.size() - offset < static_cast<uint64_t>(size))
            return false;
        uint32_t n = 0;
        for (int i = 0; i < size; ++i) {
            int at = big_ ? i : size - 1 - i;
            n = n << 8 | static_cast<unsigned char>(bytes_[static_cast<size_t>(offset) + at]);
        }
        *value = n;
        return true;
    }

  private:
    std::string_view bytes_;
    bool big_ = false;
};

constexpr std::string_view ExifName{"Exif\0\0", 6};
const uint32_t OrientationTag = 0x0112;
const uint32_t ShortType = 3;
const uint32_t EntrySize = 12;

int OrientationInExif(std::string_view tiffBytes) {
    Tiff tiff(tiffBytes);
    uint32_t ifd, count;
    if (!tiff.ReadHeader() || !tiff.Read(4, 4, &ifd) || !tiff.Read(ifd, 2, &count))
        return AsStored;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t entry = uint64_t{ifd} + 2 + uint64_t{i} * EntrySize;
        uint32_t tag, type, values, value;
        if (!tiff.Read(entry, 2, &tag) || !tiff.Read(entry + 2, 2, &type) ||
            !tiff.Read(entry + 4, 4, &values) || !tiff.Read(entry + 8, 2, &value))
            return AsStored;
        if (tag != OrientationTag)
            continue;
        return type == ShortType && values == 1 && value >= 1 && value <= 8
                   ? static_cast<int>(value)
                   : AsStored;
    }
    return AsStored;
}

}  // namespace

std::optional<size_t> JpegExifOffset(std::string_view bytes) {
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8)
        return std::nullopt;
    size_t at = 2;
    for (;;) {
        // A marker: FF, any fill bytes FF, then its code.
        if (at >= bytes.size() || static_cast<unsigned char>(bytes[at]) != 0xFF)
            return std::nullopt;
        while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) ++at;
        if (at >= bytes.size())
            return std::nullopt;
        unsigned code = static_cast<unsigned char>(bytes[at++]);
        if (code == 0xDA || code == 0xD9 || code == 0x00)
            return std::nullopt;
        if ((code >= 0xD0 && code <= 0xD7) || code == 0x01)
            continue;
        if (bytes.size() - at < 2)
            return std::nullopt;
        size_t length = static_cast<size_t>(static_cast<unsigned char>(bytes[at])) << 8 |
                        static_cast<unsigned char>(bytes[at + 1]);
        if (length < 2 || length > bytes.size() - at)
            return std::nullopt;
        if (code == 0xE1 && bytes.substr(at + 2, length - 2).starts_with(ExifName))
            return at + 2;
        at += length;
    }
}

int JpegOrientation(std::string_view bytes) {
    const std::optional<size_t> exif = JpegExifOffset(bytes);
    if (!exif)
        return AsStored;
    // The segment's length precedes its name.
    const size_t length = static_cast<size_t>(static_cast<unsigned char>(bytes[*exif - 2])) << 8 |
                          static_cast<unsigned char>(bytes[*exif - 1]);
    return OrientationInExif(bytes.substr(*exif + ExifName.size(), length - 2 - ExifName.size()));
}

PixelWalk OrientedWalk(int orientation, int width, int height) {
    const std::ptrdiff_t w = width, h = height;
    const std::ptrdiff_t lastRow = (h - 1) * w, lastColumn = w - 1;
    switch (orientation) {
        case 2: return {width, height, lastColumn, -1, w};
        case 3: return {width, height, lastRow + lastColumn, -1, -w};
        case 4: return {width, height, lastRow, 1, -w};
        case 5: return {height, width, 0, w, 1};
        case 6: return {height, width, lastRow, -w, 1};
        case 7: return {height, width, lastRow + lastColumn, -w, -1};
        case 8: return {height, width, lastColumn, w, -1};
        default: return {width, height, 0, 1, w};
    }
}

}  // namespace veltrane
