// What packing does to a slide show's pictures: the refusals, the scaling to
// the saver's limit and to a screen, the orientation, transparency.
#include "tool/picture/picture_preparation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/slideshow/picture_limits.h"
#include "tests/tool/picture/picture_files.h"
#include "core/slideshow/stb_codecs.h"

namespace veltrane {
namespace {

using namespace testpictures;

// A PNG whose header claims another size; stb checks no CRC.
Bytes PngClaiming(uint32_t width, uint32_t height) {
    Bytes png = Png(4, 4);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    return png;
}
// A BMP header of 54 bytes and 100 bytes of pixels, claiming 16000 x 16000.
Bytes BmpClaimingHuge() {
    Bytes bmp = Cut(Bmp(10, 10), 154);
    for (int at : {18, 22}) {
        bmp[size_t(at)] = 16000 & 0xFF;
        bmp[size_t(at) + 1] = 16000 >> 8;
    }
    return bmp;
}
// A JPEG with an EXIF block asking for `orientation`, after its SOI marker.
Bytes WithOrientation(const Bytes& jpeg, int orientation) {
    const Bytes exif = {
        0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,
        0,    'I',  'I',  0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,  // TIFF, IFD0 at 8
        0x01, 0x00,                                            // one entry
        0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, static_cast<uint8_t>(orientation),
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes out = {jpeg[0], jpeg[1]};
    out.reserve(jpeg.size() + exif.size());
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

struct Decoded {
    int width = 0, height = 0, channels = 0;
    Bytes pixels;
};
Decoded Decode(const Bytes& file) {
    Decoded d;
    stbi_uc* p = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &d.width,
                                       &d.height, &d.channels, 0);
    if (p)
        d.pixels.assign(p, p + size_t(d.width) * size_t(d.height) * size_t(d.channels));
    stbi_image_free(p);
    return d;
}

TEST(PreparePicture, JudgesEachPictureAsTheSaverWould) {
    const Bytes jpeg = Jpeg(64, 48), png = Png(64, 48), bmp = Bmp(64, 48);
    struct Case {
        const char* what;
        Bytes file;
        PictureCode code;
    } cases[] = {
        {"a JPEG", jpeg, PictureCode::Kept},
        {"a PNG", png, PictureCode::Kept},
        {"a BMP", bmp, PictureCode::Kept},
        {"a GIF", Gif, PictureCode::Kept},
        {"a JPEG without its last byte", Cut(jpeg, jpeg.size() - 1), PictureCode::Truncated},
        {"half a JPEG", Cut(jpeg, jpeg.size() / 2), PictureCode::Truncated},
        {"a PNG without its last byte", Cut(png, png.size() - 1), PictureCode::Truncated},
        {"half a PNG", Cut(png, png.size() / 2), PictureCode::Truncated},
        {"a BMP without its last row", Cut(bmp, bmp.size() - 64 * 3), PictureCode::Truncated},
        {"154 bytes of BMP claiming 16000x16000", BmpClaimingHuge(), PictureCode::Truncated},
        {"a GIF cut in its pixels", Cut(Gif, 38), PictureCode::Truncated},
        {"the signature alone", Cut(png, 8), PictureCode::Truncated},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, PictureCode::NotAPicture},
        {"a PNG of 30000x30000", PngClaiming(30000, 30000), PictureCode::TooLarge},
        {"a PNG of 16384x16384", PngClaiming(16384, 16384), PictureCode::TooLarge},
        {"a JPEG without its frame", Bytes{0xFF, 0xD8, 0xFF, 0xD9}, PictureCode::Undecodable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreparedPicture p = PreparePicture(c.file, {});
        EXPECT_EQ(PictureCodeName(p.code), std::string(PictureCodeName(c.code)));
        EXPECT_EQ(p.Refused(), c.code != PictureCode::Kept);
        EXPECT_TRUE(p.bytes.empty());
    }
    // A PNG with an impossible bit depth: the decoder's reason comes along.
    Bytes badDepth = png;
    badDepth[24] = 3;
    PreparedPicture p = PreparePicture(badDepth, {});
    EXPECT_EQ(p.code, PictureCode::Undecodable);
    EXPECT_FALSE(p.reason.empty());
    EXPECT_NE(PictureNoticeText(p, {}).find(p.reason), std::string::npos);
    EXPECT_EQ(PreparePicture(PngClaiming(30000, 30000), {}).width, 30000);
}

TEST(PreparePicture, ScalesAPanoramaDownToTheSaversLimit) {
    const Bytes panorama = Png(PictureSideMax + 16, 4);
    PreparedPicture p = PreparePicture(panorama, {});
    ASSERT_EQ(p.code, PictureCode::ScaledToLimit);
    EXPECT_EQ(p.width, PictureSideMax + 16);
    EXPECT_EQ(p.newWidth, PictureSideMax);
    EXPECT_EQ(p.newHeight, 4);
    EXPECT_EQ(p.kind, PictureKind::Jpeg);
    Decoded d = Decode(p.bytes);
    EXPECT_EQ(d.width, PictureSideMax);
    EXPECT_EQ(d.height, 4);
    EXPECT_NE(PictureNoticeText(p, {}).find("16400x4 to 16384x4"), std::string::npos);
    // Whatever the screen: the limit is never passed.
    PictureOptions large;
    large.screen = ScreenSize{20000, 20000};
    EXPECT_EQ(PreparePicture(panorama, large).newWidth, PictureSideMax);

    // Within the sides, over the pixels: scaled to the most pixels that fit.
    const Bytes many = Bmp(PictureSideMax, PicturePixelsMax / PictureSideMax + 1);
    p = PreparePicture(many, {});
    ASSERT_EQ(p.code, PictureCode::ScaledToLimit);
    EXPECT_LE(uint64_t(p.newWidth) * uint64_t(p.newHeight), PicturePixelsMax);
    EXPECT_GE(uint64_t(p.newWidth + 1) * uint64_t(p.newHeight + 1), PicturePixelsMax);
    d = Decode(p.bytes);
    EXPECT_EQ(d.width, p.newWidth);
}

TEST(PreparePicture, ShrinksToTheScreenAsTheShowPlacesThePicture) {
    const Bytes photo = Jpeg(400, 300);
    PictureOptions options;
    // A 3:2 screen: the 4:3 picture is close enough to its shape for Fill to
    // cover it.
    options.screen = ScreenSize{240, 160};
    options.quality = 80;
    struct Case {
        SlideFit fit;
        int width, height;
    } cases[] = {
        {SlideFit::Fit, 213, 160}, {SlideFit::Centre, 213, 160}, {SlideFit::Fill, 240, 180}};
    for (const Case& c : cases) {
        options.fit = c.fit;
        PreparedPicture p = PreparePicture(photo, options);
        ASSERT_EQ(p.code, PictureCode::Shrunk);
        Decoded d = Decode(p.bytes);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(p.newWidth, c.width);
        EXPECT_EQ(p.kind, PictureKind::Jpeg);
    }
    // The same bytes every time; the quality matters.
    options.fit = SlideFit::Fit;
    EXPECT_EQ(PreparePicture(photo, options).bytes, PreparePicture(photo, options).bytes);
    PictureOptions better = options;
    better.quality = 100;
    EXPECT_GT(PreparePicture(photo, better).bytes.size(),
              PreparePicture(photo, options).bytes.size());

    // No larger than the screen: kept as it is, whatever its kind.
    for (const Bytes& small : {Jpeg(240, 100), Png(100, 160), Bmp(150, 150)}) {
        PreparedPicture p = PreparePicture(small, options);
        EXPECT_EQ(p.code, PictureCode::Kept);
        EXPECT_TRUE(p.bytes.empty());
    }
    // Scaled, it would be the larger file: kept.
    better.screen = ScreenSize{390, 390};
    PreparedPicture p = PreparePicture(Jpeg(400, 300, 5), better);
    EXPECT_EQ(p.code, PictureCode::Kept);
    EXPECT_TRUE(p.bytes.empty());
}

TEST(PreparePicture, TurnsThePictureUprightWhenItScalesIt) {
    // Stored 80 x 40: the left half red, the right half blue. Orientation 6
    // turns it clockwise: shown 40 x 80, red on top.
    Bytes pixels(80 * 40 * 3);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            uint8_t* p = &pixels[size_t(y * 80 + x) * 3];
            p[0] = x < 40 ? 255 : 0;
            p[2] = x < 40 ? 0 : 255;
        }
    const Bytes photo = WithOrientation(Jpeg(80, 40, 95, &pixels), 6);
    PictureOptions options;
    options.screen = ScreenSize{40, 40};
    PreparedPicture p = PreparePicture(photo, options);
    ASSERT_EQ(p.code, PictureCode::Shrunk);
    EXPECT_EQ(p.width, 40);
    EXPECT_EQ(p.height, 80);
    Decoded d = Decode(p.bytes);
    ASSERT_EQ(d.width, 20);
    ASSERT_EQ(d.height, 40);
    const uint8_t* top = &d.pixels[size_t(5 * 20 + 10) * 3];
    const uint8_t* bottom = &d.pixels[size_t(35 * 20 + 10) * 3];
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_GT(bottom[2], 200);
    EXPECT_LT(bottom[0], 60);
}

TEST(PreparePicture, KeepsTransparencyInAPng) {
    PictureOptions options;
    options.screen = ScreenSize{32, 32};
    Bytes pixels = Pixels(64, 64, 4);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    PreparedPicture opaque = PreparePicture(Png(64, 64, 4, pixels), options);
    EXPECT_EQ(opaque.kind, PictureKind::Jpeg);
    pixels[3] = 0;
    PreparedPicture clear = PreparePicture(Png(64, 64, 4, pixels), options);
    ASSERT_EQ(clear.code, PictureCode::Shrunk);
    EXPECT_EQ(clear.kind, PictureKind::Png);
    Decoded d = Decode(clear.bytes);
    EXPECT_EQ(d.channels, 4);
    EXPECT_EQ(d.width, 32);
    EXPECT_LT(d.pixels[3], 255);
}

}  // namespace
}  // namespace veltrane
