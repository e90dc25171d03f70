// The slide show's window: full screen over every monitor (/s), ending on a
// key, a click or a real mouse move, or inside a given parent window (/p),
// ending with it. Pictures change after the set seconds, with a cross-fade
// or a cut; with no picture to show it shows a short message.
#pragma once

#include <windows.h>

#include "saver/win32/data_folder.h"
#include "core/slideshow/slideshow_settings.h"

namespace veltrane {

// Runs the full-screen show until the user ends it; returns the exit code.
int RunFullScreen(HINSTANCE instance, const DataFolder& data,
                  const SlideShowSettings& settings);

// Runs the show inside `parent` until that window goes; returns the exit
// code (1 when the parent is no window).
int RunPreview(HINSTANCE instance, HWND parent, const DataFolder& data,
               const SlideShowSettings& settings);

}  // namespace veltrane
