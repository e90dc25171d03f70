// veltrane-uihook.dll: the in-context half of the UI driver's window watch.
#include "window_hook.h"

extern "C" __declspec(dllexport) void CALLBACK VeltraneWindowEvent(HWINEVENTHOOK, DWORD event,
                                                                  HWND window, LONG object, LONG,
                                                                  DWORD, DWORD) {
    if ((event != EVENT_OBJECT_SHOW && event != EVENT_OBJECT_FOCUS) ||
        (object != OBJID_WINDOW && object != OBJID_CLIENT) || !window)
        return;
    HWND dialog = GetAncestor(window, GA_ROOT);
    wchar_t name[16];
    if (!dialog || !GetClassNameW(dialog, name, 16) || lstrcmpW(name, L"#32770") != 0)
        return;
    HWND sink = FindWindowW(VELTRANE_DRIVER_SINK_CLASS, nullptr);
    // A send, not a post: this thread waits until the driver has read the
    // dialog. It fails at once when the driver is gone.
    if (sink)
        SendMessageW(sink, VELTRANE_DIALOG_READY, (WPARAM)dialog, 0);
}
