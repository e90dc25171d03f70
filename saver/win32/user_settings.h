// What the user of the installed saver changed in its settings dialog,
// stored per user under HKEY_CURRENT_USER\Software\Veltrane\<saver base>:
//
//   Seconds   REG_DWORD   seconds per picture, 1 ... 3600
//   Order     REG_SZ      "packed" or "shuffled"
//
// A value that is missing or out of range leaves the data file's setting.
#pragma once

#include <string>

#include "core/slideshow/slideshow_settings.h"

namespace veltrane {

// Puts the user's stored choices over the settings from the data file.
void ApplyUserSettings(const std::string& saverBase, SlideShowSettings* settings);

// Stores the user's choices; false when the registry cannot be written.
bool StoreUserSettings(const std::string& saverBase, int seconds, SlideOrder order);

}  // namespace veltrane
