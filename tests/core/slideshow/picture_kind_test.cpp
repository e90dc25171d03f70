// Telling picture files apart by their first bytes.
#include "core/slideshow/picture_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrane {
namespace {

TEST(PictureKind, SniffsEveryKindAndRefusesTheRest) {
    struct Case {
        std::string bytes;
        PictureKind kind;
        const char* extension;
    };
    const Case cases[] = {
        {std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), PictureKind::Png, ".PNG"},
        {"GIF89a\x10\0\x10\0", PictureKind::Gif, ".GIF"},
        {"GIF87a\x10\0\x10\0", PictureKind::Gif, ".GIF"},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF", PictureKind::Jpeg, ".JPG"},
        {"BM" + std::string(52, '\0'), PictureKind::Bmp, ".BMP"},
        // Too short, or only like one.
        {"BM", PictureKind::Unknown, ""},
        {"\x89PNG\r\n", PictureKind::Unknown, ""},
        {"GIF90a", PictureKind::Unknown, ""},
        {"\xFF\xD8", PictureKind::Unknown, ""},
        {"MZ\x90\0", PictureKind::Unknown, ""},
        {"veltrane-slideshow 1\n", PictureKind::Unknown, ""},
        {"", PictureKind::Unknown, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(SniffPicture(c.bytes), c.kind);
        EXPECT_STREQ(PictureExtension(c.kind), c.extension);
    }
}

}  // namespace
}  // namespace veltrane
