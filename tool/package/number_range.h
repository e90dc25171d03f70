// The whole-number settings of a request and the range each may take: one
// named range per setting, which the command line, the project file and the
// Studio check and name in their messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/payload/payload_format.h"
#include "core/slideshow/slideshow_settings.h"
#include "tool/encode/compressor.h"

namespace veltrane {

struct NumberRange {
    uint32_t low;
    uint32_t high;
};

inline constexpr NumberRange FirstNumberRange{FirstFileNumberMin, FirstFileNumberMax};
inline constexpr NumberRange SlideSecondsRange{SlideSecondsMin, SlideSecondsMax};
inline constexpr NumberRange LevelRange{MinLevel, MaxLevel};
inline constexpr NumberRange JobsRange{1, 1024};

// Parses a decimal number in the range, digits only.
std::optional<uint32_t> ParseNumber(std::string_view text, NumberRange range);

// "a number from 0 to 65535", for messages.
std::string RangeText(NumberRange range);

}  // namespace veltrane
