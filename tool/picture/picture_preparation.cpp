// What packing does to one picture of a slide show.
#include "tool/picture/picture_preparation.h"

#include <algorithm>
#include <cstring>

#include "core/slideshow/picture_fit.h"
#include "core/slideshow/picture_limits.h"
#include "core/slideshow/picture_orientation.h"
#include "core/slideshow/stb_codecs.h"

namespace veltrane {
namespace {

// The largest size of a shown width x height picture that the saver
// decodes, proportions kept: the picture itself where it fits.
ScreenSize SaverSize(int width, int height) {
    if (width <= PictureSideMax && height <= PictureSideMax &&
        uint64_t(width) * uint64_t(height) <= PicturePixelsMax)
        return {width, height};
    PictureRect r = FitPicture(SlideFit::Fit, width, height, std::min(width, PictureSideMax),
                               std::min(height, PictureSideMax));
    // The widest size whose pixels stay within the limit.
    const auto heightFor = [&](int w) {
        return std::max<int64_t>(1, (2 * int64_t(height) * w + width) / (2 * int64_t(width)));
    };
    int low = 1, high = r.width;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (uint64_t(mid) * uint64_t(heightFor(mid)) <= PicturePixelsMax)
            low = mid;
        else
            high = mid - 1;
    }
    return {low, static_cast<int>(std::min<int64_t>(heightFor(low), r.height))};
}

// The size of a shown width x height picture on `screen` as the show
// places it, never larger than the picture.
ScreenSize ScreenSized(int width, int height, ScreenSize screen, SlideFit fit) {
    PictureRect r = FitPicture(fit == SlideFit::Fill ? SlideFit::Fill : SlideFit::Fit, width,
                               height, screen.width, screen.height);
    if (r.width >= width || r.height >= height)
        return {width, height};
    return {r.width, r.height};
}

void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The decoded picture scaled to `shown` (its size as shown), turned upright
// and encoded: PNG where it has transparency, else JPEG at `quality`. Empty
// when memory runs out.
std::vector<uint8_t> ScaleAndEncode(const DecodedPicture& picture, ScreenSize shown, int quality) {
    const bool turned = picture.ShownWidth() != picture.width;
    const int width = turned ? shown.height : shown.width;  // as stored
    const int height = turned ? shown.width : shown.height;
    const int channels = picture.channels;
    const size_t count = size_t(width) * size_t(height) * size_t(channels);
    std::vector<uint8_t> scaled(count);
    const int alpha = channels == 2 || channels == 4 ? channels - 1 : STBIR_ALPHA_CHANNEL_NONE;
    // Averaged in linear light, weighted by alpha, with stb's filter for
    // making pictures smaller (Mitchell-Netravali, widened to the scale).
    if (!stbir_resize_uint8_generic(picture.pixels.get(), picture.width, picture.height, 0,
                                    scaled.data(), width, height, 0, channels, alpha, 0,
                                    STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_SRGB,
                                    nullptr))
        return {};

    const PixelWalk walk = OrientedWalk(picture.orientation, width, height);
    std::vector<uint8_t> upright(count);
    uint8_t* to = upright.data();
    for (int y = 0; y < walk.height; ++y)
        for (int x = 0; x < walk.width; ++x, to += channels) {
            const std::ptrdiff_t from = walk.start + x * walk.across + y * walk.down;
            std::memcpy(to, scaled.data() + from * channels, size_t(channels));
        }
    scaled = {};

    std::vector<uint8_t> file;
    const int ok = picture.transparent
                       ? stbi_write_png_to_func(Append, &file, walk.width, walk.height, channels,
                                                upright.data(), walk.width * channels)
                       : stbi_write_jpg_to_func(Append, &file, walk.width, walk.height, channels,
                                                upright.data(), quality);
    return ok ? file : std::vector<uint8_t>{};
}

}  // namespace

const char* PictureCodeName(PictureCode code) {
    switch (code) {
        case PictureCode::Kept:
            return "pictureKept";
        case PictureCode::NotAPicture:
            return "pictureUnknown";
        case PictureCode::Undecodable:
            return "pictureUndecodable";
        case PictureCode::Truncated:
            return "pictureTruncated";
        case PictureCode::TooLarge:
            return "pictureTooLarge";
        case PictureCode::ScaledToLimit:
            return "pictureScaledToLimit";
        case PictureCode::Shrunk:
            return "pictureShrunk";
    }
    return "";
}

uint64_t PictureDecodeCost(std::span<const uint8_t> bytes) {
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(),
                               static_cast<int>(std::min<size_t>(bytes.size(), 1u << 30)), &width,
                               &height, &channels))
        return 0;
    return uint64_t(width) * uint64_t(height) * uint64_t(std::max(channels, 1));
}

PreparedPicture PreparePicture(std::span<const uint8_t> bytes, const PictureOptions& options) {
    PreparedPicture out;
    DecodedPicture picture = DecodePicture(bytes);
    out.kind = picture.kind;
    out.width = out.newWidth = picture.ShownWidth();
    out.height = out.newHeight = picture.ShownHeight();
    out.reason = picture.reason;
    switch (picture.fault) {
        case PictureFault::None:
            break;
        case PictureFault::NotAPicture:
            out.code = PictureCode::NotAPicture;
            return out;
        case PictureFault::Undecodable:
            out.code = PictureCode::Undecodable;
            return out;
        case PictureFault::Truncated:
            out.code = PictureCode::Truncated;
            return out;
        case PictureFault::TooLarge:
            out.code = PictureCode::TooLarge;
            return out;
    }

    ScreenSize size = SaverSize(out.width, out.height);
    // The saver reads no file larger than this: such a picture is encoded
    // anew even where its size is shown as it is.
    bool mustChange =
        size.width != out.width || size.height != out.height || bytes.size() > PictureFileBytesMax;
    if (options.screen) {
        ScreenSize onScreen = ScreenSized(size.width, size.height, *options.screen, options.fit);
        if (onScreen.width != size.width || onScreen.height != size.height) {
            size = onScreen;
            out.code = PictureCode::Shrunk;
        }
    }
    if (!mustChange && out.code != PictureCode::Shrunk)
        return out;
    if (out.code != PictureCode::Shrunk)
        out.code = PictureCode::ScaledToLimit;

    std::vector<uint8_t> file = ScaleAndEncode(picture, size, options.quality);
    if (file.empty()) {
        out.code = PictureCode::Undecodable;
        out.reason = "out of memory";
        return out;
    }
    // A picture the saver shows as it is keeps its bytes where the screen-
    // sized one would be no smaller.
    if (!mustChange && file.size() >= bytes.size()) {
        out.code = PictureCode::Kept;
        return out;
    }
    out.newWidth = size.width;
    out.newHeight = size.height;
    out.bytes = std::move(file);
    out.kind = picture.transparent ? PictureKind::Png : PictureKind::Jpeg;
    return out;
}

std::string PictureNoticeText(const PreparedPicture& picture, const PictureOptions& options) {
    const auto size = [](int width, int height) {
        return std::to_string(width) + "x" + std::to_string(height);
    };
    const std::string encoded = picture.kind == PictureKind::Png
                                    ? "PNG"
                                    : "JPEG at quality " + std::to_string(options.quality);
    switch (picture.code) {
        case PictureCode::Kept:
            return "";
        case PictureCode::NotAPicture:
            return "not a BMP, JPEG, PNG or GIF picture";
        case PictureCode::Undecodable:
            return "the picture cannot be decoded (" + picture.reason +
                   "); the slide show would skip it";
        case PictureCode::Truncated:
            return "the picture is cut off: the file ends before the picture does; the slide "
                   "show would skip it or show it incomplete";
        case PictureCode::TooLarge:
            return "the picture has too many pixels (" + size(picture.width, picture.height) +
                   ") to be decoded or scaled down; the slide show would skip it";
        case PictureCode::ScaledToLimit:
            if (picture.newWidth == picture.width && picture.newHeight == picture.height)
                return "encoded anew (" + encoded +
                       "): the slide show reads no picture file over " +
                       std::to_string(PictureFileBytesMax >> 20) + " MiB";
            return "scaled down from " + size(picture.width, picture.height) + " to " +
                   size(picture.newWidth, picture.newHeight) + " pixels (" + encoded +
                   "): the slide show shows at most " + std::to_string(PictureSideMax) +
                   " pixels a side and " + std::to_string(PicturePixelsMax) + " pixels in all";
        case PictureCode::Shrunk:
            return "scaled down from " + size(picture.width, picture.height) + " to " +
                   size(picture.newWidth, picture.newHeight) + " pixels (" + encoded + ")";
    }
    return "";
}

}  // namespace veltrane
