// The EXIF orientation of JPEG pictures and the walk that applies it.
#include "core/slideshow/picture_orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace veltrane {
namespace {

std::string Number(uint32_t value, int size, bool big) {
    std::string bytes;
    for (int i = 0; i < size; ++i) {
        int shift = 8 * (big ? size - 1 - i : i);
        bytes += static_cast<char>(value >> shift & 0xFF);
    }
    return bytes;
}

struct Entry {
    uint32_t tag, type, values, value;
};

// The TIFF part of an EXIF segment: the header, IFD0 at `ifd` (8 follows
// the header) with the entries, `count` saying how many (their number when
// negative).
std::string Tiff(bool big, const std::vector<Entry>& entries, uint32_t ifd = 8,
                 long count = -1) {
    std::string tiff = big ? std::string("MM") + Number(42, 2, true)
                           : std::string("II") + Number(42, 2, false);
    tiff += Number(ifd, 4, big);
    tiff += Number(count < 0 ? static_cast<uint32_t>(entries.size()) : static_cast<uint32_t>(count),
                   2, big);
    for (const Entry& e : entries)
        tiff += Number(e.tag, 2, big) + Number(e.type, 2, big) + Number(e.values, 4, big) +
                Number(e.value, 2, big) + std::string(2, '\0');
    tiff += Number(0, 4, big);  // no next IFD
    return tiff;
}

std::string Segment(unsigned code, const std::string& body) {
    return std::string("\xFF") + static_cast<char>(code) +
           Number(static_cast<uint32_t>(body.size() + 2), 2, true) + body;
}

std::string Exif(const std::string& tiff) {
    return Segment(0xE1, std::string("Exif\0\0", 6) + tiff);
}

const std::string Start = "\xFF\xD8";
const std::string Jfif = Segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
const std::string Scan = Segment(0xDA, std::string(10, '\x11')) + "\x12\x34\xFF\xD9";

std::string Jpeg(const std::string& segments) {
    return Start + Jfif + segments + Scan;
}

TEST(JpegOrientation, ReadsEveryOrientationInBothByteOrders) {
    for (bool big : {false, true}) {
        for (uint32_t orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::to_string(orientation) + (big ? " MM" : " II"));
            // Other tags before and after it, as cameras write them.
            std::string tiff = Tiff(big, {{0x010F, 2, 4, 0x1234},
                                          {0x0112, 3, 1, orientation},
                                          {0x011A, 5, 1, 0x40}});
            EXPECT_EQ(JpegOrientation(Jpeg(Exif(tiff))), static_cast<int>(orientation));
        }
    }
}

TEST(JpegOrientation, FindsTheExifSegmentAmongOthers) {
    std::string tiff = Tiff(true, {{0x0112, 3, 1, 6}});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"after an XMP segment",
         Jpeg(Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>") + Exif(tiff))},
        {"right after the start", Start + Exif(tiff) + Scan},
        {"after fill bytes", Start + "\xFF\xFF" + Exif(tiff) + Scan},
        {"after a restart marker", Start + "\xFF\xD0" + Exif(tiff) + Scan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JpegOrientation(c.bytes), 6);
        // Where the segment is named: a copy named otherwise shows as stored.
        const std::optional<size_t> at = JpegExifOffset(c.bytes);
        ASSERT_TRUE(at);
        EXPECT_EQ(c.bytes.substr(*at, 6), std::string("Exif\0\0", 6));
        std::string renamed = c.bytes;
        renamed[*at] = 'X';
        EXPECT_EQ(JpegOrientation(renamed), 1);
        EXPECT_FALSE(JpegExifOffset(renamed));
    }
    EXPECT_FALSE(JpegExifOffset(Jpeg("")));
    EXPECT_FALSE(JpegExifOffset("GIF89a"));
}

// Whatever is wrong on the way to the tag, the picture shows as stored, and
// nothing outside the bytes (or the EXIF segment) is read.
TEST(JpegOrientation, MalformedOrMissingGivesAsStored) {
    const Entry six = {0x0112, 3, 1, 6};
    std::string good = Tiff(false, {six});
    std::string wrongMagic = good;
    wrongMagic[2] = 0;
    wrongMagic[3] = 42;  // big-endian 42 under a little-endian mark
    std::string exif = Exif(good);
    // The entry lies right after the segment: readable in the file, outside
    // the segment.
    std::string outside = Exif(Tiff(false, {}, 8, 1));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a PNG", "\x89PNG\r\n\x1A\n" + exif},
        {"no orientation tag", Jpeg(Exif(Tiff(false, {{0x010F, 2, 4, 6}})))},
        {"no EXIF at all", Jpeg("")},
        {"the tag after the start of scan", Start + Scan + exif},
        {"byte order mark IM", Jpeg(Exif("IM" + good.substr(2)))},
        {"byte order mark mm", Jpeg(Exif("mm" + Tiff(true, {six}).substr(2)))},
        {"42 in the other byte order", Jpeg(Exif(wrongMagic))},
        {"IFD offset past the segment", Jpeg(Exif(Tiff(false, {six}, 0xFFFFFFF0u)))},
        {"IFD offset at the segment's end",
         Jpeg(Exif(Tiff(false, {six}, static_cast<uint32_t>(good.size()))))},
        {"more entries than the segment holds", Jpeg(Exif(Tiff(false, {}, 8, 0xFFFF)))},
        {"an entry only outside the segment", Jpeg(outside + Number(0x0112, 2, false) +
                                                   Number(3, 2, false) + Number(1, 4, false) +
                                                   Number(6, 4, false))},
        {"value 0", Jpeg(Exif(Tiff(false, {{0x0112, 3, 1, 0}})))},
        {"value 9", Jpeg(Exif(Tiff(false, {{0x0112, 3, 1, 9}})))},
        {"type LONG", Jpeg(Exif(Tiff(false, {{0x0112, 4, 1, 6}})))},
        {"two values", Jpeg(Exif(Tiff(false, {{0x0112, 3, 2, 6}})))},
        {"segment length 0", Start + std::string("\xFF\xE1\x00\x00", 4) + exif},
        {"segment length past the end", Start + std::string("\xFF\xE1\xFF\xFF", 4) + exif},
        {"a stray byte where a marker belongs", Start + std::string(1, '\0') + exif},
        {"only fill bytes", Start + "\xFF\xFF\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JpegOrientation(c.bytes), 1);
    }
}

TEST(JpegOrientation, EveryCutShortFileGivesAsStored) {
    std::string file = Jpeg(Exif(Tiff(true, {{0x0112, 3, 1, 8}})));
    size_t exifEnd = Start.size() + Jfif.size() + Exif(Tiff(true, {{0x0112, 3, 1, 8}})).size();
    ASSERT_EQ(JpegOrientation(file), 8);
    for (size_t size = 0; size < exifEnd; ++size) {
        SCOPED_TRACE(size);
        // A copy of its own, so that a read past the cut would be seen by
        // the sanitizers.
        std::vector<char> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(JpegOrientation(std::string_view(cut.data(), cut.size())), 1);
    }
}

// The TIFF part of an EXIF segment with a thumbnail: IFD0 holds the
// orientation, IFD1 (at `ifd1`, right after IFD0 when 0) the thumbnail's
// offset and length (as LONGs, or as `type`), and the thumbnail's bytes
// follow IFD1. `offset` and `length` replace the true ones where not ~0.
struct ThumbnailTiff {
    bool big = false;
    uint32_t orientation = 6;
    std::string thumbnail = "\xFF\xD8\xFF\xD9";
    uint32_t type = 4;
    uint32_t ifd1 = 0;
    uint32_t offset = ~0u;
    uint32_t length = ~0u;

    std::string Build() const {
        auto entry = [&](uint32_t tag, uint32_t entryType, uint32_t value) {
            return Number(tag, 2, big) + Number(entryType, 2, big) + Number(1, 4, big) +
                   (entryType == 3 ? Number(value, 2, big) + std::string(2, '\0')
                                   : Number(value, 4, big));
        };
        const uint32_t ifd1At = ifd1 ? ifd1 : 8 + 2 + 12 + 4;
        const uint32_t thumbnailAt = 8 + 2 + 12 + 4 + 2 + 2 * 12 + 4;
        std::string tiff = big ? std::string("MM") + Number(42, 2, true)
                               : std::string("II") + Number(42, 2, false);
        tiff += Number(8, 4, big);
        tiff += Number(1, 2, big) + entry(0x0112, 3, orientation) + Number(ifd1At, 4, big);
        tiff += Number(2, 2, big) +
                entry(0x0201, type, offset != ~0u ? offset : thumbnailAt) +
                entry(0x0202, type,
                      length != ~0u ? length : static_cast<uint32_t>(thumbnail.size())) +
                Number(0, 4, big);
        return tiff + thumbnail;
    }
};

TEST(JpegThumbnail, FindsTheThumbnailInBothByteOrders) {
    const std::string thumbnail = std::string("\xFF\xD8\xFF\xDB", 4) + "small picture\xFF\xD9";
    for (bool big : {false, true}) {
        for (uint32_t type : {3u, 4u}) {
            SCOPED_TRACE(std::string(big ? "MM" : "II") + " type " + std::to_string(type));
            ThumbnailTiff tiff{.big = big, .orientation = 8, .thumbnail = thumbnail, .type = type};
            const std::string file = Jpeg(Exif(tiff.Build()));
            const std::string_view found = JpegThumbnail(file);
            EXPECT_EQ(found, thumbnail);
            // A view of the file's own bytes, not a copy.
            EXPECT_GE(found.data(), file.data());
            EXPECT_LE(found.data() + found.size(), file.data() + file.size());
            // The orientation is read from the same walk.
            EXPECT_EQ(JpegOrientation(file), 8);
        }
    }
}

// Whatever is wrong on the way to the thumbnail, there is none, and the
// orientation before it still counts.
TEST(JpegThumbnail, MalformedOrMissingGivesNone) {
    const std::string good = ThumbnailTiff{}.Build();
    const uint32_t tiffSize = static_cast<uint32_t>(good.size());
    std::string withoutIfd1 = good.substr(0, 8 + 2 + 12) + Number(0, 4, false);
    const struct {
        const char* what;
        std::string bytes;
        int orientation;
    } cases[] = {
        {"no EXIF", Jpeg(""), 1},
        {"no IFD1", Jpeg(Exif(withoutIfd1)), 6},
        {"IFD1 is IFD0 again", Jpeg(Exif(ThumbnailTiff{.ifd1 = 8}.Build())), 6},
        {"IFD1 past the segment", Jpeg(Exif(ThumbnailTiff{.ifd1 = 0xFFFFFFF0u}.Build())), 6},
        {"offset past the segment", Jpeg(Exif(ThumbnailTiff{.offset = tiffSize}.Build())), 6},
        {"offset near 2^32", Jpeg(Exif(ThumbnailTiff{.offset = 0xFFFFFFFEu}.Build())), 6},
        {"length past the segment",
         Jpeg(Exif(ThumbnailTiff{.length = tiffSize}.Build())), 6},
        {"length that overflows with the offset",
         Jpeg(Exif(ThumbnailTiff{.length = 0xFFFFFFFFu - 10}.Build())), 6},
        {"length 0", Jpeg(Exif(ThumbnailTiff{.length = 0}.Build())), 6},
        {"no JPEG at the offset", Jpeg(Exif(ThumbnailTiff{.thumbnail = "RAW pixels"}.Build())), 6},
        {"offset of type RATIONAL", Jpeg(Exif(ThumbnailTiff{.type = 5}.Build())), 6},
        {"IFD1 cut short by the segment's end",
         Jpeg(Exif(good.substr(0, 8 + 2 + 12 + 4 + 2 + 12))), 6},
        {"a PNG", "\x89PNG\r\n\x1A\n" + Exif(good), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(JpegThumbnail(c.bytes).empty());
        EXPECT_EQ(JpegOrientation(c.bytes), c.orientation);
    }
}

TEST(JpegThumbnail, EveryCutShortFileGivesNone) {
    const std::string file = Jpeg(Exif(ThumbnailTiff{.big = true}.Build()));
    const size_t exifEnd = Start.size() + Jfif.size() + Exif(ThumbnailTiff{.big = true}.Build()).size();
    ASSERT_FALSE(JpegThumbnail(file).empty());
    for (size_t size = 0; size < exifEnd; ++size) {
        SCOPED_TRACE(size);
        std::vector<char> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_TRUE(JpegThumbnail(std::string_view(cut.data(), cut.size())).empty());
    }
}

// A stored picture of 3 x 2 pixels "abc/def" shown in every orientation.
TEST(OrientedWalk, ShowsEveryOrientation) {
    const std::string stored = "abcdef";
    const struct {
        int orientation;
        const char* shown;  // rows separated by '/'
    } cases[] = {
        {1, "abc/def"}, {2, "cba/fed"}, {3, "fed/cba"}, {4, "def/abc"},
        {5, "ad/be/cf"}, {6, "da/eb/fc"}, {7, "fc/eb/da"}, {8, "cf/be/ad"},
        {0, "abc/def"}, {9, "abc/def"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        PixelWalk walk = OrientedWalk(c.orientation, 3, 2);
        std::string shown;
        for (int y = 0; y < walk.height; ++y) {
            if (y > 0)
                shown += '/';
            for (int x = 0; x < walk.width; ++x) {
                std::ptrdiff_t index = walk.start + x * walk.across + y * walk.down;
                ASSERT_GE(index, 0);
                ASSERT_LT(index, 6);
                shown += stored[static_cast<size_t>(index)];
            }
        }
        EXPECT_EQ(shown, c.shown);
    }
}

}  // namespace
}  // namespace veltrane
