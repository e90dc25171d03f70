// Decoding pictures with stb_image and resampling them with stb_image_resize,
// both on a counted memory budget.
#include "saver/win32/picture.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/slideshow/box_reduce.h"
#include "core/slideshow/picture_limits.h"
#include "core/slideshow/picture_orientation.h"

namespace veltrane {
namespace {

// Every block the decoder and the resampler take is counted against
// PictureDecodeBytesMax; a block beyond it is refused, which both libraries
// turn into a failed picture. Only the thread that prepares pictures
// allocates here.
struct BudgetBlock {
    size_t size;
    size_t pad;  // keeps the block's bytes 8-byte aligned
};
size_t budgetUsed = 0;

void* BudgetAlloc(size_t size) {
    if (size > PictureDecodeBytesMax - budgetUsed)
        return nullptr;
    BudgetBlock* block =
        static_cast<BudgetBlock*>(HeapAlloc(GetProcessHeap(), 0, sizeof(BudgetBlock) + size));
    if (!block)
        return nullptr;
    block->size = size;
    budgetUsed += size;
    return block + 1;
}

void BudgetFree(void* bytes) {
    if (!bytes)
        return;
    BudgetBlock* block = static_cast<BudgetBlock*>(bytes) - 1;
    budgetUsed -= block->size;
    HeapFree(GetProcessHeap(), 0, block);
}

void* BudgetRealloc(void* bytes, size_t size) {
    if (!bytes)
        return BudgetAlloc(size);
    BudgetBlock* block = static_cast<BudgetBlock*>(bytes) - 1;
    if (size > block->size && size - block->size > PictureDecodeBytesMax - budgetUsed)
        return nullptr;
    void* moved = HeapReAlloc(GetProcessHeap(), 0, block, sizeof(BudgetBlock) + size);
    if (!moved)
        return nullptr;
    block = static_cast<BudgetBlock*>(moved);
    budgetUsed = budgetUsed - block->size + size;
    block->size = size;
    return block + 1;
}

}  // namespace
}  // namespace veltrane

// The one place in the saver that compiles the decoder and the resampler,
// within the saver's memory budget.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#define STBI_MAX_DIMENSIONS 16384
#define STBI_MALLOC(size) veltrane::BudgetAlloc(size)
#define STBI_REALLOC(bytes, size) veltrane::BudgetRealloc(bytes, size)
#define STBI_FREE(bytes) veltrane::BudgetFree(bytes)
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STBIR_MALLOC(size, context) ((void)(context), veltrane::BudgetAlloc(size))
#define STBIR_FREE(bytes, context) ((void)(context), veltrane::BudgetFree(bytes))
#define STBIR_ASSERT(condition) ((void)0)
#include "core/slideshow/stb_codecs.h"

static_assert(STBI_MAX_DIMENSIONS == veltrane::PictureSideMax, "the decoder's side limit");

namespace veltrane {
namespace {

bool ReadWholeFile(const char* path, unsigned char** bytes, DWORD* size) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    bool good = low != INVALID_FILE_SIZE && high == 0 && low > 0 && low <= PictureFileBytesMax;
    unsigned char* buffer = good ? static_cast<unsigned char*>(BudgetAlloc(low)) : nullptr;
    DWORD read = 0;
    good = buffer && ReadFile(file, buffer, low, &read, nullptr) && read == low;
    CloseHandle(file);
    if (!good) {
        BudgetFree(buffer);
        return false;
    }
    *bytes = buffer;
    *size = low;
    return true;
}

// The point (u, v) of the upright picture, as fractions of its sides, in the
// stored picture.
void StoredPoint(int orientation, double u, double v, double* s, double* t) {
    switch (orientation) {
        case 2: *s = 1 - u, *t = v; return;
        case 3: *s = 1 - u, *t = 1 - v; return;
        case 4: *s = u, *t = 1 - v; return;
        case 5: *s = v, *t = u; return;
        case 6: *s = v, *t = 1 - u; return;
        case 7: *s = 1 - v, *t = 1 - u; return;
        case 8: *s = 1 - v, *t = u; return;
        default: *s = u, *t = v; return;
    }
}

// Puts `pixels` (outWidth x outHeight, as stored, the picture's channels)
// upright into the frame at part.shown, transparent parts over the
// background.
void PutUpright(const unsigned char* pixels, const DecodedPicture& picture, int outWidth,
                int outHeight, const VisiblePart& part, int originX, int originY,
                unsigned background, const FrameBits& frame) {
    const int channels = picture.channels;
    const int shownWidth = part.shown.width, shownHeight = part.shown.height;
    const PixelWalk walk = OrientedWalk(picture.orientation, outWidth, outHeight);
    const unsigned backRed = background >> 16 & 0xFF, backGreen = background >> 8 & 0xFF,
                   backBlue = background & 0xFF;
    for (int y = 0; y < shownHeight; ++y) {
        const int frameY = originY + part.shown.y + y;
        if (frameY < 0 || frameY >= frame.height)
            continue;
        uint32_t* to = frame.bits + static_cast<ptrdiff_t>(frameY) * frame.width;
        const std::ptrdiff_t row = walk.start + y * walk.down;
        for (int x = 0; x < shownWidth; ++x) {
            const int frameX = originX + part.shown.x + x;
            if (frameX < 0 || frameX >= frame.width)
                continue;
            const unsigned char* from = pixels + (row + x * walk.across) * channels;
            unsigned red = from[0], green = from[1], blue = from[2];
            if (channels == 4) {
                const unsigned alpha = from[3];
                red = (red * alpha + backRed * (255 - alpha) + 127) / 255;
                green = (green * alpha + backGreen * (255 - alpha) + 127) / 255;
                blue = (blue * alpha + backBlue * (255 - alpha) + 127) / 255;
            }
            to[frameX] = red << 16 | green << 8 | blue;
        }
    }
}

// The picture's EXIF thumbnail where it serves in place of the whole
// picture (of `width` x `height` as stored, `orientation`): the same shape to
// a pixel, and at least as large upright as drawnSizeOf asks. Empty
// otherwise.
std::string_view ServingThumbnail(std::string_view bytes, int width, int height, int orientation,
                                  const DrawnSizeOf& drawnSizeOf) {
    const std::string_view thumbnail = JpegThumbnail(bytes);
    int thumbWidth = 0, thumbHeight = 0, channels = 0;
    if (thumbnail.empty() ||
        !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(thumbnail.data()),
                               static_cast<int>(thumbnail.size()), &thumbWidth, &thumbHeight,
                               &channels) ||
        thumbWidth <= 0 || thumbHeight <= 0 || thumbWidth > width || thumbHeight > height)
        return {};
    // Some cameras pad a thumbnail to 4:3 with black bars: that shape would
    // show the bars, or the picture distorted.
    const int64_t across = int64_t{thumbWidth} * height - int64_t{thumbHeight} * width;
    if ((across < 0 ? -across : across) > std::max(width, height))
        return {};
    const bool turned = orientation >= 5;
    const DrawnSize drawn = drawnSizeOf(turned ? height : width, turned ? width : height);
    if ((turned ? thumbHeight : thumbWidth) < drawn.width ||
        (turned ? thumbWidth : thumbHeight) < drawn.height)
        return {};
    return thumbnail;
}

}  // namespace

bool DecodePicture(const char* path, DecodedPicture* picture, const DrawnSizeOf& drawnSizeOf) {
    *picture = DecodedPicture{};
    unsigned char* bytes = nullptr;
    DWORD size = 0;
    if (!ReadWholeFile(path, &bytes, &size))
        return false;
    const std::string_view file(reinterpret_cast<const char*>(bytes), size);
    int width = 0, height = 0, channels = 0;
    bool sane = stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels) &&
                width > 0 && height > 0 && width <= PictureSideMax && height <= PictureSideMax &&
                static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= PicturePixelsMax;
    // A camera's JPEG says how it must be turned to stand upright.
    const int orientation = sane ? JpegOrientation(file) : 1;
    // Three channels where the picture has no transparency: a quarter less
    // memory, and nothing to blend.
    const int wanted = channels == 2 || channels == 4 ? 4 : 3;
    const std::string_view thumbnail =
        sane && drawnSizeOf ? ServingThumbnail(file, width, height, orientation, drawnSizeOf)
                            : std::string_view{};
    int decodedWidth = 0, decodedHeight = 0, decodedChannels = 0;
    stbi_uc* pixels = nullptr;
    if (!thumbnail.empty())
        pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(thumbnail.data()),
                                       static_cast<int>(thumbnail.size()), &decodedWidth,
                                       &decodedHeight, &decodedChannels, wanted);
    if (!pixels && sane)
        pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &decodedWidth,
                                       &decodedHeight, &decodedChannels, wanted);
    BudgetFree(bytes);
    if (!pixels)
        return false;
    picture->pixels = pixels;
    picture->width = decodedWidth;
    picture->height = decodedHeight;
    picture->channels = wanted;
    picture->orientation = orientation;
    picture->fileWidth = width;
    picture->fileHeight = height;
    return true;
}

void FreeDecoded(DecodedPicture* picture) {
    if (picture->pixels)
        stbi_image_free(picture->pixels);
    *picture = DecodedPicture{};
}

bool DrawPicture(const DecodedPicture& picture, const VisiblePart& part, int originX, int originY,
                 unsigned background, const FrameBits& frame) {
    const int shownWidth = part.shown.width, shownHeight = part.shown.height;
    if (!picture.pixels || shownWidth <= 0 || shownHeight <= 0)
        return true;
    // The region of the stored picture, from two opposite corners.
    double s0, t0, s1, t1;
    StoredPoint(picture.orientation, part.left, part.top, &s0, &t0);
    StoredPoint(picture.orientation, part.right, part.bottom, &s1, &t1);
    if (s0 > s1)
        std::swap(s0, s1);
    if (t0 > t1)
        std::swap(t0, t1);
    // Resampled as stored, then turned upright while it goes into the frame.
    const bool across = picture.orientation >= 5;
    const int outWidth = across ? shownHeight : shownWidth;
    const int outHeight = across ? shownWidth : shownHeight;
    const int channels = picture.channels;
    // At its own size the picture is copied as it is: a filter would blur it.
    const bool whole = part.left == 0 && part.top == 0 && part.right == 1 && part.bottom == 1;
    if (whole && outWidth == picture.width && outHeight == picture.height) {
        PutUpright(picture.pixels, picture, outWidth, outHeight, part, originX, originY, background,
                   frame);
        return true;
    }
    // A picture shown at a fraction of its size is first averaged down by a
    // whole factor: the filter then works on a quarter of the pixels or
    // fewer. Not with transparency, whose colours weigh by their alpha.
    const unsigned char* source = picture.pixels;
    int sourceWidth = picture.width, sourceHeight = picture.height;
    unsigned char* reduced = nullptr;
    const int factorX = channels == 3 ? BoxFactor((s1 - s0) * picture.width, outWidth) : 1;
    const int factorY = channels == 3 ? BoxFactor((t1 - t0) * picture.height, outHeight) : 1;
    if (factorX > 1 || factorY > 1) {
        sourceWidth = picture.width / factorX;
        sourceHeight = picture.height / factorY;
        reduced = static_cast<unsigned char*>(
            BudgetAlloc(static_cast<size_t>(sourceWidth) * static_cast<size_t>(sourceHeight) * 3));
        if (!reduced)
            return false;
        BoxReduce(picture.pixels, picture.width, picture.height, 3, factorX, factorY, reduced);
        source = reduced;
        // The same region in the reduced picture, whose last block may
        // have left a few pixels out.
        const double keptX = static_cast<double>(sourceWidth) * factorX / picture.width;
        const double keptY = static_cast<double>(sourceHeight) * factorY / picture.height;
        s0 = std::min(s0 / keptX, 1.0), s1 = std::min(s1 / keptX, 1.0);
        t0 = std::min(t0 / keptY, 1.0), t1 = std::min(t1 / keptY, 1.0);
    }
    unsigned char* scaled = static_cast<unsigned char*>(
        BudgetAlloc(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight) *
                    static_cast<size_t>(channels)));
    if (!scaled) {
        BudgetFree(reduced);
        return false;
    }
    bool resized =
        stbir_resize_region(source, sourceWidth, sourceHeight, 0, scaled, outWidth,
                            outHeight, 0, STBIR_TYPE_UINT8, channels,
                            channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                            STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_FILTER_DEFAULT,
                            STBIR_COLORSPACE_SRGB, nullptr, static_cast<float>(s0),
                            static_cast<float>(t0), static_cast<float>(s1),
                            static_cast<float>(t1)) != 0;
    BudgetFree(reduced);
    if (!resized) {
        BudgetFree(scaled);
        return false;
    }
    PutUpright(scaled, picture, outWidth, outHeight, part, originX, originY, background, frame);
    BudgetFree(scaled);
    return true;
}

}  // namespace veltrane
