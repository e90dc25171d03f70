// The command line of a Windows screen saver:
//
//   /s             show full screen
//   /p HWND        draw into the preview window HWND (decimal), e.g. of the
//                  Display Properties
//   /c, /c:HWND    the settings dialog, owned by HWND when given
//   (nothing)      the settings dialog
//
// A '-' may stand for the '/', letters in either case, and "/p:HWND" is the
// same as "/p HWND".
#pragma once

#include <cstdint>
#include <string_view>

namespace veltrane {

enum class SaverMode { Settings, FullScreen, Preview, Unknown };

struct SaverCommand {
    SaverMode mode = SaverMode::Settings;
    uint32_t window = 0;  // the HWND of /p or /c:, 0 when none was given
};

// Reads the command line after the program name. /p without a window and
// any other switch give Unknown, which the saver ends on without a window.
SaverCommand ParseSaverCommand(std::string_view arguments);

}  // namespace veltrane
