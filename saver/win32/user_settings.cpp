// The user's own saver settings in the registry.
#include "saver/win32/user_settings.h"

#include <windows.h>

#include <cstring>

namespace veltrane {
namespace {

std::string KeyPath(const std::string& saverBase) {
    return "Software\\Veltrane\\" + saverBase;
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
    char order[16] = {};
    size = sizeof order - 1;
    if (RegQueryValueExA(key, "Order", nullptr, &type, reinterpret_cast<BYTE*>(order), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ)
        (void)ParseSlideOrder(order, &settings->order);
    RegCloseKey(key);
}

bool StoreUserSettings(const std::string& saverBase, int seconds, SlideOrder order) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(saverBase).c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    DWORD value = static_cast<DWORD>(seconds);
    const char* orderName = SlideOrderName(order);
    bool stored =
        RegSetValueExA(key, "Seconds", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value) == ERROR_SUCCESS &&
        RegSetValueExA(key, "Order", 0, REG_SZ, reinterpret_cast<const BYTE*>(orderName),
                       static_cast<DWORD>(std::strlen(orderName) + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return stored;
}

}  // namespace veltrane
