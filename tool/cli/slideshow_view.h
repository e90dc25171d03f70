// Whether an installer holds a slide show: its data file (entry 1) is a
// slide-show settings text (slideshow/slideshow_settings.h). For `list`.
#pragma once

#include <optional>
#include <string>

#include "tool/cli/installer_view.h"
#include "core/slideshow/slideshow_settings.h"

namespace veltrane {

// The slide show's settings, or nothing when the installer has no sound
// data file that reads as settings (settings files are small: a data file
// over 64 KiB is taken as none).
std::optional<SlideShowSettings> SlideShowOf(const InstallerView& view);

// One line for the listing: "6 s a picture, packed, fit, background #000000,
// cross-fade, 2 captions".
std::string SlideShowSummary(const SlideShowSettings& settings);

// The same as a JSON object.
std::string SlideShowJson(const SlideShowSettings& settings);

}  // namespace veltrane
