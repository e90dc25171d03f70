// The user's own saver settings in the registry.
#include "saver/win32/user_settings.h"

#include <windows.h>

#include <cstring>

namespace veltrane {
namespace {

std::string KeyPath(const std::string& saverBase) {
    return "Software\\Veltrane\\" + saverBase;
}

// The text of a REG_SZ value, "" when it is missing or of another type.
std::string ReadName(HKEY key, const char* name) {
    char text[32] = {};
    DWORD type = 0, size = sizeof text - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return text;
}

bool StoreName(HKEY key, const char* name, const char* value) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>(std::strlen(value) + 1)) == ERROR_SUCCESS;
}

}  // namespace

void ApplyUserSettings(const std::string& saverBase, SlideShowSettings* settings) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(saverBase).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    DWORD seconds = 0, type = 0, size = sizeof seconds;
    if (RegQueryValueExA(key, "Seconds", nullptr, &type, reinterpret_cast<BYTE*>(&seconds),
                         &size) == ERROR_SUCCESS &&
        type == REG_DWORD && seconds >= SlideSecondsMin &&
        seconds <= SlideSecondsMax)
        settings->seconds = static_cast<int>(seconds);
    (void)ParseSlideOrder(ReadName(key, "Order"), &settings->order);
    (void)ParseSlideFit(ReadName(key, "Fit"), &settings->fit);
    (void)ParseSlideTransition(ReadName(key, "Transition"), &settings->transition);
    (void)ParseSlideMotion(ReadName(key, "Motion"), &settings->motion);
    RegCloseKey(key);
}

bool StoreUserSettings(const std::string& saverBase, const SlideShowSettings& choices) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(saverBase).c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    DWORD value = static_cast<DWORD>(choices.seconds);
    bool stored =
        RegSetValueExA(key, "Seconds", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value) == ERROR_SUCCESS &&
        StoreName(key, "Order", SlideOrderName(choices.order)) &&
        StoreName(key, "Fit", SlideFitName(choices.fit)) &&
        StoreName(key, "Transition", SlideTransitionName(choices.transition)) &&
        StoreName(key, "Motion", SlideMotionName(choices.motion));
    RegCloseKey(key);
    return stored;
}

}  // namespace veltrane
