// The slide show's settings as a user gives them, on pack's command line or
// in a project file: each one only when given, so that the command line can
// override a project's choice and the rest keep the saver's defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/slideshow/slideshow_settings.h"
#include "tool/support/result.h"

namespace veltrane {

struct SlideShowChoices {
    std::optional<int> seconds;
    std::optional<SlideOrder> order;
    std::optional<SlideFit> fit;
    std::optional<uint32_t> background;  // 0xRRGGBB
    std::optional<SlideTransition> transition;
    std::optional<SlideMotion> motion;

    // The keys, as options (--seconds) and project-file keys (seconds) name
    // them.
    static constexpr const char* Keys[] = {"seconds",    "order",      "fit",
                                           "background", "transition", "motion"};
    static bool IsKey(std::string_view key);

    // Sets the choice `key` names from its text. Fails with what the value
    // must be ("must be a number from 1 to 3600, not \"0\""), for the caller
    // to put after the name of the option or key.
    Status Set(std::string_view key, std::string_view value);

    // The text of the choice `key` names, as Set reads it; nullopt when not
    // given.
    std::optional<std::string> Text(std::string_view key) const;

    // Whether any choice is given.
    bool Any() const;

    // The given choices over `settings`.
    void ApplyTo(SlideShowSettings& settings) const;

    bool operator==(const SlideShowChoices&) const = default;
};

}  // namespace veltrane
