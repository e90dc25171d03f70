// The slide show's window: its timing and its drawing. Everything slow (the
// pictures) is prepared by the worker (slide_worker.h); a second thread, the
// painter, keeps the show's clock, blends two prepared frames in a
// transition, draws the motion and copies each step to the screen. The
// window's own thread only answers messages, so that it answers input at
// every moment however long a step takes.
#include "saver/win32/slide_window.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "saver/win32/slide_frame.h"
#include "saver/win32/show_clock.h"
#include "saver/win32/show_trace.h"
#include "saver/win32/slide_worker.h"
#include "saver/win32/texts.h"
#include "core/slideshow/pan_zoom.h"
#include "core/slideshow/picture_order.h"
#include "core/slideshow/slide_transition.h"

namespace veltrane {
namespace {

const char kWindowClass[] = "VeltraneSlideShow";
const UINT kFrameReady = WM_APP + 1;
// Time between two steps of a transition: about 60 a second where the
// machine keeps up; each step shows where the transition is by the clock.
const DWORD kStepMillis = 15;
// Time between two steps of the motion, which is slower: 40 a second.
const DWORD kMotionStepMillis = 25;
// In the preview's small picture a few steps a second are enough.
const DWORD kPreviewStepMillis = 100;
// How long the painter may take to finish its step when the show ends.
const DWORD kPainterStopMillis = 2000;
// How long the worker may take to end with the show before the process
// ends without it.
const DWORD kWorkerStopMillis = 100;
// Pixels the mouse may move before the show ends: the first mouse message
// and a little jitter of a resting mouse do not end it.
const int kMouseSlack = 4;

struct Show {
    SlideShowSettings settings;
    bool preview = false;
    HWND window = nullptr;
    int width = 0;
    int height = 0;
    std::vector<RECT> screens;  // monitors in client coordinates
    size_t pictureCount = 0;
    // frames[shown] is on the screen (at the start the background alone);
    // the other one is with the worker or holds the next picture.
    SlideFrame frames[2];
    int shown = 0;
    bool ready = false;       // frames[1 - shown] holds the next picture
    bool anyShown = false;    // a picture has been on the screen
    bool anyShownBefore = false;  // ... before the running change
    double shownSince = 0;    // when frames[shown] was wholly on the screen, ms
    bool changing = false;    // a transition runs
    SlideTransition transition = SlideTransition::Fade;
    double changeStart = 0;
    // What the window shows, kept for painting: written by the painter,
    // copied to the screen by it and, on WM_PAINT, by the window's thread
    // (each through its own DC).
    HBITMAP outBitmap = nullptr;
    BITMAPINFO outInfo = {};
    FrameBits out = {};
    // The painter: woken for a prepared picture or for the end.
    HANDLE painter = nullptr;
    HANDLE wake = nullptr;
    volatile LONG quit = 0;
    volatile LONG framesReady = 0;  // 0: none new; 1: the next picture is
                                    // prepared; 2: no picture decodes
    POINT firstMouse = {};
    bool mouseSeen = false;
    std::vector<ViewColumn> viewColumns;  // scratch of the motion's steps
    std::vector<uint32_t> viewRow;
};

Show gShow;

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM origin) {
    const POINT* at = reinterpret_cast<const POINT*>(origin);
    RECT screen = *rect;
    OffsetRect(&screen, -at->x, -at->y);
    gShow.screens.push_back(screen);
    return TRUE;
}

// Copies what the window shows to `dc` in one call.
void CopyOut(HDC dc) {
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(gShow.width), static_cast<DWORD>(gShow.height),
                      0, 0, 0, static_cast<UINT>(gShow.height), gShow.out.bits, &gShow.outInfo,
                      DIB_RGB_COLORS);
}

void Present() {
    HDC dc = GetDC(gShow.window);
    if (dc) {
        CopyOut(dc);
        ReleaseDC(gShow.window, dc);
    }
}

void ShowStill() {
    ComposeStill(gShow.frames[gShow.shown], gShow.out);
    Present();
}

bool Moving() {
    return gShow.settings.motion == SlideMotion::PanZoom && gShow.frames[0].moving.bits;
}

// Draws the part of a moving frame that shows now into `target`. A picture
// moves from the start of its change in to the end of its change out.
void Move(const SlideFrame& frame, double now, const FrameBits& target) {
    const double progress = PanZoomProgress(now - frame.motionStart, gShow.settings.seconds,
                                            gShow.settings.transition);
    const PanZoomRect view =
        PanZoomView(progress, frame.turn, frame.moving.width, frame.moving.height);
    DrawView(frame.moving.bits, frame.moving.width, frame.moving.height, view, target.bits,
             target.width, target.height, &gShow.viewColumns, &gShow.viewRow);
}

void PrepareNext() {
    gShow.ready = false;
    PrepareNextSlide(&gShow.frames[1 - gShow.shown]);
}

void FinishChange(double now) {
    gShow.changing = false;
    gShow.shown = 1 - gShow.shown;
    gShow.shownSince = now;
    TraceShow("shown", gShow.frames[gShow.shown].number);
    ShowStill();
    // With one picture there is nothing to change to.
    if (gShow.pictureCount > 1)
        PrepareNext();
}

void FrameReady(bool ready) {
    if (ready) {
        gShow.ready = true;
        return;
    }
    // No picture of the show decodes: before the first one, say so; later
    // (the files went away) the last picture stays.
    if (!gShow.anyShown) {
        SlideFrame& frame = gShow.frames[gShow.shown];
        ClearFrame(&frame, gShow.settings.background);
        for (size_t i = 0; i < gShow.screens.size(); ++i)
            DrawCaption(&frame, i, gShow.screens[i], CurrentTexts().noPictures, false);
        ShowStill();
    }
}

// Does what is due now; returns the milliseconds until something is due
// again, INFINITE when only the worker can bring something.
DWORD Tick() {
    const LONG ready = InterlockedExchange(&gShow.framesReady, 0);
    if (ready)
        FrameReady(ready == 1);
    double now = ClockMillis();
    const DWORD stepMillis = gShow.preview ? kPreviewStepMillis : kStepMillis;
    const DWORD motionStepMillis = gShow.preview ? kPreviewStepMillis : kMotionStepMillis;
    const bool moving = Moving();
    if (gShow.changing) {
        double duration = TransitionMillis(gShow.transition);
        double progress = duration > 0 ? (now - gShow.changeStart) / duration : 1;
        if (progress < 1) {
            if (moving) {
                for (SlideFrame* frame : {&gShow.frames[0], &gShow.frames[1]})
                    if (frame != &gShow.frames[gShow.shown] || gShow.anyShownBefore)
                        Move(*frame, now, frame->pixels);
            }
            ComposeStep(gShow.transition, gShow.frames[gShow.shown],
                        gShow.frames[1 - gShow.shown], progress, gShow.out);
            Present();
            TraceShow("step", 1);
            return stepMillis;
        }
        FinishChange(now);
    }
    if (moving && gShow.anyShown) {
        // Straight into what the window shows; the frame's own pixels are
        // brought up to date when a change needs them.
        Move(gShow.frames[gShow.shown], now, gShow.out);
        DrawCaptions(gShow.frames[gShow.shown], gShow.out);
        Present();
        TraceShow("step", 2);
    }
    // A picture's time runs from when it is wholly on the screen.
    double due = gShow.shownSince + gShow.settings.seconds * 1000.0;
    if (!gShow.ready || (gShow.anyShown && now < due)) {
        DWORD untilDue = gShow.ready ? static_cast<DWORD>(due - now) + 1 : INFINITE;
        return moving && gShow.anyShown && untilDue > motionStepMillis ? motionStepMillis
                                                                        : untilDue;
    }
    // The first picture fades in from the background whatever the
    // transition; the rest change as set.
    gShow.transition = gShow.anyShown ? gShow.settings.transition : SlideTransition::Fade;
    gShow.anyShownBefore = gShow.anyShown;
    gShow.anyShown = true;
    gShow.changing = true;
    gShow.changeStart = now;
    gShow.frames[1 - gShow.shown].motionStart = now;
    TraceShow("change", gShow.frames[1 - gShow.shown].number);
    return 0;
}

bool EndsShow(UINT message) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_MOUSEWHEEL:
            return true;
    }
    return false;
}

LRESULT CALLBACK ShowWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!gShow.preview && EndsShow(message)) {
        TraceShow("end", message);
        DestroyWindow(window);
        return 0;
    }
    switch (message) {
        case kFrameReady:
            InterlockedExchange(&gShow.framesReady, wParam ? 1 : 2);
            SetEvent(gShow.wake);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            // Before the frames are made, the background alone.
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (gShow.out.bits) {
                CopyOut(dc);
            } else {
                HBRUSH brush = CreateSolidBrush(RGB(gShow.settings.background >> 16 & 0xFF,
                                                    gShow.settings.background >> 8 & 0xFF,
                                                    gShow.settings.background & 0xFF));
                FillRect(dc, &paint.rcPaint, brush);
                DeleteObject(brush);
            }
            EndPaint(window, &paint);
            return 0;
        }
        case WM_SETCURSOR:
            if (!gShow.preview) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        case WM_MOUSEMOVE:
            if (!gShow.preview) {
                POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                if (!gShow.mouseSeen) {
                    gShow.firstMouse = at;
                    gShow.mouseSeen = true;
                } else if (std::abs(at.x - gShow.firstMouse.x) > kMouseSlack ||
                           std::abs(at.y - gShow.firstMouse.y) > kMouseSlack) {
                    TraceShow("end", message);
                    DestroyWindow(window);
                }
            }
            return 0;
        case WM_ACTIVATEAPP:
            // Another program took the screen: the show ends, as screen
            // savers do.
            if (!gShow.preview && !wParam) {
                TraceShow("end", message);
                DestroyWindow(window);
                return 0;
            }
            break;
        case WM_SYSCOMMAND:
            // The system must not start a screen saver over the running one;
            // switching the monitor off to save power stays allowed.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE)
                return 0;
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The frames and what the window shows, all of the window's size, filled
// with the background: the window shows that at once.
bool MakeFrames() {
    for (SlideFrame& frame : gShow.frames) {
        if (!CreateSlideFrame(gShow.width, gShow.height, gShow.screens,
                              gShow.settings.motion == SlideMotion::PanZoom, &frame))
            return false;
        ClearFrame(&frame, gShow.settings.background);
    }
    BITMAPINFO& info = gShow.outInfo;
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = gShow.width;
    info.bmiHeader.biHeight = -gShow.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    gShow.outBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!gShow.outBitmap)
        return false;
    gShow.out = {static_cast<uint32_t*>(bits), gShow.width, gShow.height};
    ComposeStill(gShow.frames[0], gShow.out);
    return true;
}

void FreeFrames() {
    gShow.out = {};
    if (gShow.outBitmap)
        DeleteObject(gShow.outBitmap);
    for (SlideFrame& frame : gShow.frames) FreeSlideFrame(&frame);
}

bool RegisterShowClass(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ShowWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    windowClass.hCursor = nullptr;
    return RegisterClassA(&windowClass) != 0;
}

// The painter's thread: the show's clock and every step, until the show
// ends. It waits for the worker's pictures and for the time of the next
// step; waiting for messages (it gets none) lets the system bring what it
// drew to the screen.
DWORD WINAPI PainterMain(LPVOID) {
    while (!gShow.quit) {
        const DWORD wait = Tick();
        if (gShow.quit)
            break;
        MsgWaitForMultipleObjects(1, &gShow.wake, FALSE, wait, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    NoteStepsCpu();
    return 0;
}

// Starts the worker on the show's pictures (or says at once that there are
// none) and the painter, and runs the window's messages until the window
// goes; returns the exit code.
int RunShow(const DataFolder& data) {
    gShow.pictureCount = data.pictures.size();
    // The preview's frames are small: each is made once.
    SlideWorkerSetup setup = {gShow.window, kFrameReady, &data, gShow.settings, {},
                              gShow.screens, !gShow.preview, gShow.preview};
    uint64_t seed = static_cast<uint64_t>(GetTickCount()) << 32 | GetCurrentProcessId();
    setup.order = ShowOrder(gShow.settings.order, data.pictures.size(), seed);
    gShow.wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!gShow.wake)
        return 1;
    if (setup.order.empty() || !StartSlideWorker(setup))
        gShow.framesReady = 2;
    else
        PrepareNext();
    gShow.painter = CreateThread(nullptr, 0, PainterMain, nullptr, 0, nullptr);
    if (!gShow.painter) {
        DestroyWindow(gShow.window);
        return 1;
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    const int code = message.message == WM_QUIT ? static_cast<int>(message.wParam) : 1;
    // The window is gone; the painter ends after its step (its drawing on
    // the window has nowhere to go now).
    InterlockedExchange(&gShow.quit, 1);
    SetEvent(gShow.wake);
    const bool painterEnded = WaitForSingleObject(gShow.painter, kPainterStopMillis) == WAIT_OBJECT_0;
    WriteShowTrace();
    // A picture being decoded cannot be stopped half way; the window is
    // gone, so the process ends without waiting for it.
    if (!painterEnded || !StopSlideWorker(kWorkerStopMillis))
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    CloseHandle(gShow.painter);
    FreeFrames();
    return code;
}

}  // namespace

int RunFullScreen(HINSTANCE instance, const DataFolder& data,
                  const SlideShowSettings& settings) {
    if (!RegisterShowClass(instance))
        return 1;
    gShow.settings = settings;
    POINT origin = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
    gShow.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    gShow.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&origin));
    if (gShow.screens.empty())
        gShow.screens.push_back({0, 0, gShow.width, gShow.height});
    // The screen goes black (the background) first; the frames are made
    // behind it.
    gShow.window = CreateWindowExA(WS_EX_TOPMOST, kWindowClass, "Veltrane", WS_POPUP, origin.x,
                                   origin.y, gShow.width, gShow.height, nullptr, nullptr,
                                   instance, nullptr);
    if (!gShow.window)
        return 1;
    ShowCursor(FALSE);
    ShowWindow(gShow.window, SW_SHOW);
    SetForegroundWindow(gShow.window);
    UpdateWindow(gShow.window);
    TraceShow("black", 0);
    if (!MakeFrames()) {
        ShowCursor(TRUE);
        FreeFrames();
        return 1;
    }
    int code = RunShow(data);
    ShowCursor(TRUE);
    return code;
}

int RunPreview(HINSTANCE instance, HWND parent, const DataFolder& data,
               const SlideShowSettings& settings) {
    if (!IsWindow(parent) || !RegisterShowClass(instance))
        return 1;
    gShow.settings = settings;
    gShow.preview = true;
    RECT area;
    GetClientRect(parent, &area);
    gShow.width = area.right > 0 ? area.right : 1;
    gShow.height = area.bottom > 0 ? area.bottom : 1;
    gShow.screens.push_back({0, 0, gShow.width, gShow.height});
    if (!MakeFrames()) {
        FreeFrames();
        return 1;
    }
    gShow.window = CreateWindowExA(0, kWindowClass, "Veltrane", WS_CHILD | WS_VISIBLE, 0, 0,
                                   gShow.width, gShow.height, parent, nullptr, instance, nullptr);
    if (!gShow.window) {
        FreeFrames();
        return 1;
    }
    return RunShow(data);
}

}  // namespace veltrane
