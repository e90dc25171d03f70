// Whole-number settings.
#include "tool/package/number_range.h"

#include <charconv>

namespace veltrane {

std::optional<uint32_t> ParseNumber(std::string_view text, NumberRange range) {
    if (text.size() > 10)
        return std::nullopt;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < range.low ||
        value > range.high)
        return std::nullopt;
    return value;
}

std::string RangeText(NumberRange range) {
    return "a number from " + std::to_string(range.low) + " to " + std::to_string(range.high);
}

}  // namespace veltrane
