// The window-event hook that the UI driver places in every process: when a
// dialog is complete (it, or one of its controls, takes the focus, or it is
// shown), the hook, running on the dialog's own thread, hands the dialog to
// the driver and waits until the driver has read it. A dialog is thus read
// however short it stands and however fast or slow the machine is.
#pragma once

#include <windows.h>

// Class of the driver's hidden window that receives the dialogs.
#define VELTRANE_DRIVER_SINK_CLASS L"VeltraneUiDriverSink"
// Sent to that window: wParam is the dialog; the driver reads it before the
// send returns.
#define VELTRANE_DIALOG_READY (WM_APP + 1)

// The hook procedure, exported by veltrane-uihook.dll by this name.
extern "C" __declspec(dllexport) void CALLBACK VeltraneWindowEvent(HWINEVENTHOOK hook, DWORD event,
                                                                  HWND window, LONG object,
                                                                  LONG child, DWORD thread,
                                                                  DWORD time);
