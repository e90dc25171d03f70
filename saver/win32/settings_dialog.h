// The settings dialog of /c and of a start without arguments: seconds per
// picture and the order, stored for the current user (user_settings.h).
#pragma once

#include <windows.h>

#include "saver/win32/data_folder.h"
#include "core/slideshow/slideshow_settings.h"

namespace veltrane {

// Shows the dialog, owned by `owner` (may be null), with `settings` (the data
// file's, with the user's choices over them) filled in; OK stores the
// choices. Returns 0.
int RunSettingsDialog(HINSTANCE instance, HWND owner, const DataFolder& data,
                      const SlideShowSettings& settings);

}  // namespace veltrane
