// What packing does to one picture of a slide show, the one rule the
// command line and the Studio share: a picture the saver would not show is
// refused; one larger than the saver shows is scaled down to fit; with a
// screen size given, one larger than that screen is scaled down to it.
// Scaling applies the picture's orientation and encodes the result as a
// JPEG, or as a PNG where the picture has transparency; the same picture and
// options give the same bytes on every platform.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/slideshow/picture_kind.h"
#include "core/slideshow/slideshow_settings.h"
#include "tool/picture/picture_check.h"

namespace veltrane {

inline constexpr int PictureQualityMin = 1;
inline constexpr int PictureQualityMax = 100;
inline constexpr int PictureQualityDefault = 90;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct PictureOptions {
    // Scale pictures larger than this screen down to it; none: leave them.
    std::optional<ScreenSize> screen;
    // How the show places its pictures: a screen-sized picture for Fill
    // covers the screen, for Fit and Centre it fits inside.
    SlideFit fit = SlideFit::Fit;
    int quality = PictureQualityDefault;  // of the JPEGs scaling makes
};

// What happened to a picture, as a value: the command line and the page
// each put it into words. Refusals are errors; the rest are notices.
enum class PictureCode {
    Kept,           // packed as it is (no notice)
    NotAPicture,    // refused: no BMP, JPEG, PNG or GIF
    Undecodable,    // refused: the decoder cannot read it (reason)
    Truncated,      // refused: the file ends before the picture does
    TooLarge,       // refused: too large to decode (width x height)
    ScaledToLimit,  // scaled from width x height to newWidth x newHeight,
                    // the most the saver shows
    Shrunk,         // scaled to the screen, from width x height to newWidth
                    // x newHeight
};

struct PreparedPicture {
    PictureCode code = PictureCode::Kept;
    std::string reason;  // Undecodable: the decoder's word
    // The picture as shown (orientation applied), before and after; 0 where
    // its header is unreadable. Equal where it is kept.
    int width = 0;
    int height = 0;
    int newWidth = 0;
    int newHeight = 0;
    // Scaled: the new file and its kind (JPEG, or PNG for transparency).
    // Otherwise empty, and the file's own bytes are packed.
    std::vector<uint8_t> bytes;
    PictureKind kind = PictureKind::Unknown;

    bool Refused() const {
        return code != PictureCode::Kept && code != PictureCode::ScaledToLimit &&
               code != PictureCode::Shrunk;
    }
};

// The stable name of a code, for the page's texts ("pictureTruncated").
const char* PictureCodeName(PictureCode code);

// The decoded bytes DecodePicture would take for `bytes`, from the header
// alone (0 when unreadable): what a caller running several at once budgets.
uint64_t PictureDecodeCost(std::span<const uint8_t> bytes);

// Applies the rule to the picture file `bytes`. A picture the saver shows
// and that is no larger than the screen keeps its bytes, as does one where
// scaling it to the screen would give a larger file.
PreparedPicture PreparePicture(std::span<const uint8_t> bytes, const PictureOptions& options);

// The English sentence for the command line, after "PATH: ".
std::string PictureNoticeText(const PreparedPicture& picture, const PictureOptions& options);

}  // namespace veltrane
