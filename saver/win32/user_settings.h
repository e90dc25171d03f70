// What the user of the installed saver changed in its settings dialog,
// stored per user under HKEY_CURRENT_USER\Software\Veltrane\<saver base>:
//
//   Seconds      REG_DWORD   seconds per picture, 1 ... 3600
//   Order        REG_SZ      "packed" or "shuffled"
//   Fit          REG_SZ      "fit", "fill" or "centre"
//   Transition   REG_SZ      "fade", "cut", "slide" or "wipe"
//   Motion       REG_SZ      "none" or "pan-zoom"
//
// A value that is missing, out of range or unknown leaves the data file's
// setting (the names are those of slideshow_settings.h).
#pragma once

#include <string>

#include "core/slideshow/slideshow_settings.h"

namespace veltrane {

// Puts the user's stored choices over the settings from the data file.
void ApplyUserSettings(const std::string& saverBase, SlideShowSettings* settings);

// Stores the user's choices (the values above, from `choices`); false when
// the registry cannot be written.
bool StoreUserSettings(const std::string& saverBase, const SlideShowSettings& choices);

}  // namespace veltrane
