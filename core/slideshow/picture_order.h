// Which pictures a slide show has and in which order it shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/slideshow/slideshow_settings.h"

namespace veltrane {

// The number of a numbered file from its name "FILEnnnn.EXT" (case ignored,
// at least 4 digits, an extension of 1 to 3 letters or digits after the
// dot): "FILE0009.JPG" gives 9. Anything else, the data file among them,
// gives nothing.
std::optional<uint32_t> NumberedFileNumber(std::string_view fileName);

// Whether the numbered file `fileName` belongs to the show: when the
// settings name the show's pictures, only a file named there (its number
// and extension, case ignored); otherwise every numbered file.
bool IsShowPicture(const SlideShowSettings& settings, std::string_view fileName);

// The order in which to show `count` pictures, as indices into the pictures
// sorted by their number. Packed gives 0, 1, 2, ...; shuffled a permutation
// drawn from `seed` (the same seed always gives the same order, on every
// platform).
std::vector<size_t> ShowOrder(SlideOrder order, size_t count, uint64_t seed);

}  // namespace veltrane
