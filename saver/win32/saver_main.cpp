// The slide-show screen saver: shows the pictures of its data folder with the
// settings of its data file (slideshow/slideshow_settings.h) and the user's
// own choices (user_settings.h).
//
//   /s          full screen over every monitor
//   /p HWND     inside the preview window HWND
//   /c[:HWND]   the settings dialog; also without arguments
//
// Only one full-screen show and one settings dialog run at a time.
#include <windows.h>

#include <string>
#include <vector>

#include "saver/win32/data_folder.h"
#include "saver/win32/settings_dialog.h"
#include "saver/win32/show_trace.h"
#include "saver/win32/slide_window.h"
#include "saver/win32/user_settings.h"
#include "core/slideshow/picture_order.h"
#include "core/slideshow/saver_command.h"
#include "core/slideshow/slideshow_settings.h"

namespace veltrane {
namespace {

// True when another process of this saver already holds the named mutex;
// the handle stays open until the process ends.
bool AlreadyRunning(const std::string& name) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    return mutex && GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace
}  // namespace veltrane

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    using namespace veltrane;
    StartShowTrace();
    // Only system DLLs, and only from the system folder.
    SetDllDirectoryA("");
    SaverCommand command = ParseSaverCommand(commandLine ? commandLine : "");
    if (command.mode == SaverMode::Unknown)
        return 1;
    DataFolder data = FindDataFolder();
    SlideShowSettings settings;
    if (!data.dataFile.empty())
        settings = ReadSlideShowSettings(data.dataFile.c_str()).settings;
    // Numbered files that the data file does not name are left from an
    // earlier install under the same name.
    std::erase_if(data.pictures,
                  [&](const PictureFile& file) { return !IsShowPicture(settings, file.name); });
    ApplyUserSettings(data.saverBase, &settings);
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(command.window));
    switch (command.mode) {
        case SaverMode::FullScreen:
            if (AlreadyRunning("VeltraneSlideShow.Show"))
                return 0;
            return RunFullScreen(instance, data, settings);
        case SaverMode::Preview:
            return RunPreview(instance, window, data, settings);
        default:
            if (AlreadyRunning("VeltraneSlideShow.Settings." + data.saverBase))
                return 0;
            return RunSettingsDialog(instance, window, data, settings);
    }
}
