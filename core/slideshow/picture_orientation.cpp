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
const uint32_t ThumbnailOffsetTag = 0x0201;
const uint32_t ThumbnailLengthTag = 0x0202;
const uint32_t ShortType = 3;
const uint32_t LongType = 4;
const uint32_t EntrySize = 12;

// What the EXIF data says about showing the picture: the orientation (the
// first orientation tag of IFD0 decides) and where the thumbnail lies in
// the TIFF data (0, 0 when there is none).
struct ExifFacts {
    int orientation = AsStored;
    uint32_t thumbnailOffset = 0;
    uint32_t thumbnailLength = 0;
};

// A number that a SHORT or LONG entry holds as its one value; false for
// any other type or count.
bool ReadOneNumber(const Tiff& tiff, uint64_t entry, uint32_t type, uint32_t values,
                   uint32_t* value) {
    if (values != 1 || (type != ShortType && type != LongType))
        return false;
    return tiff.Read(entry + 8, type == ShortType ? 2 : 4, value);
}

// Walks IFD0 and the IFD after it (IFD1, the thumbnail's). Every read is
// bounded by the TIFF data; an IFD that cannot be read ends the walk with
// what was found before it, and IFD1 is read only where it is not IFD0
// again.
ExifFacts ReadExif(std::string_view tiffBytes) {
    ExifFacts facts;
    Tiff tiff(tiffBytes);
    uint32_t ifd0, count;
    if (!tiff.ReadHeader() || !tiff.Read(4, 4, &ifd0) || !tiff.Read(ifd0, 2, &count))
        return facts;
    bool orientationSeen = false;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t entry = uint64_t{ifd0} + 2 + uint64_t{i} * EntrySize;
        uint32_t tag, type, values, value;
        if (!tiff.Read(entry, 2, &tag) || !tiff.Read(entry + 2, 2, &type) ||
            !tiff.Read(entry + 4, 4, &values) || !tiff.Read(entry + 8, 2, &value))
            return facts;
        if (tag != OrientationTag || orientationSeen)
            continue;
        orientationSeen = true;
        if (type == ShortType && values == 1 && value >= 1 && value <= 8)
            facts.orientation = static_cast<int>(value);
    }
    uint32_t ifd1;
    if (!tiff.Read(uint64_t{ifd0} + 2 + uint64_t{count} * EntrySize, 4, &ifd1) || ifd1 == 0 ||
        ifd1 == ifd0 || !tiff.Read(ifd1, 2, &count))
        return facts;
    uint32_t offset = 0, length = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t entry = uint64_t{ifd1} + 2 + uint64_t{i} * EntrySize;
        uint32_t tag, type, values;
        if (!tiff.Read(entry, 2, &tag) || !tiff.Read(entry + 2, 2, &type) ||
            !tiff.Read(entry + 4, 4, &values))
            return facts;
        if (tag == ThumbnailOffsetTag && !ReadOneNumber(tiff, entry, type, values, &offset))
            return facts;
        if (tag == ThumbnailLengthTag && !ReadOneNumber(tiff, entry, type, values, &length))
            return facts;
    }
    // The thumbnail lies wholly inside the TIFF data.
    if (length == 0 || offset > tiffBytes.size() || tiffBytes.size() - offset < length)
        return facts;
    facts.thumbnailOffset = offset;
    facts.thumbnailLength = length;
    return facts;
}

// The TIFF data of the JPEG's EXIF segment; empty when there is none.
std::string_view ExifTiff(std::string_view bytes) {
    const std::optional<size_t> exif = JpegExifOffset(bytes);
    if (!exif)
        return {};
    // The segment's length precedes its name.
    const size_t length = static_cast<size_t>(static_cast<unsigned char>(bytes[*exif - 2])) << 8 |
                          static_cast<unsigned char>(bytes[*exif - 1]);
    return bytes.substr(*exif + ExifName.size(), length - 2 - ExifName.size());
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
    return ReadExif(ExifTiff(bytes)).orientation;
}

std::string_view JpegThumbnail(std::string_view bytes) {
    const std::string_view tiff = ExifTiff(bytes);
    const ExifFacts facts = ReadExif(tiff);
    const std::string_view thumbnail = tiff.substr(facts.thumbnailOffset, facts.thumbnailLength);
    // Only a JPEG thumbnail: an uncompressed one (TIFF strips) has no such
    // offset, and bytes that do not start a JPEG are not one.
    if (thumbnail.size() < 2 || static_cast<unsigned char>(thumbnail[0]) != 0xFF ||
        static_cast<unsigned char>(thumbnail[1]) != 0xD8)
        return {};
    return thumbnail;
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
