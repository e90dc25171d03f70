// The slide show's window and its drawing.
#include "saver/win32/slide_window.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "saver/win32/picture.h"
#include "saver/win32/texts.h"
#include "core/slideshow/picture_fit.h"
#include "core/slideshow/picture_order.h"
#include "core/slideshow/show_layout.h"

namespace veltrane {
namespace {

const char kWindowClass[] = "VeltraneSlideShow";
const UINT_PTR kSlideTimer = 1;
const UINT_PTR kFadeTimer = 2;
// Pixels the mouse may move before the show ends: the first mouse message
// and a little jitter of a resting mouse do not end it.
const int kMouseSlack = 4;

struct Show {
    const DataFolder* data = nullptr;
    SlideShowSettings settings;
    bool preview = false;
    std::vector<size_t> order;  // indices into data->pictures
    size_t nextInOrder = 0;
    bool anyDecoded = false;   // some picture could be shown
    bool noPictures = false;   // none can: the message shows
    Picture current;
    uint32_t currentNumber = 0;
    std::vector<RECT> screens;  // monitors in client coordinates
    // The frame on screen; while fading, the one it comes from and the mix
    // of the two that each step draws (taken once, when the fade starts).
    HBITMAP frame = nullptr;
    HBITMAP previousFrame = nullptr;
    HBITMAP blendFrame = nullptr;
    int fadeStep = 0;  // 0: no fade running
    int width = 0;
    int height = 0;
    POINT firstMouse = {};
    bool mouseSeen = false;
};

Show gShow;

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty())
        return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                     nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

COLORREF Colour(unsigned rgb) {
    return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
}

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM origin) {
    const POINT* at = reinterpret_cast<const POINT*>(origin);
    RECT screen = *rect;
    OffsetRect(&screen, -at->x, -at->y);
    gShow.screens.push_back(screen);
    return TRUE;
}

// Loads the next picture in the show's order that decodes; false when none
// does. A picture that does not decode is passed over.
bool LoadNextPicture() {
    size_t count = gShow.order.size();
    for (size_t tried = 0; tried < count; ++tried) {
        size_t index = gShow.order[gShow.nextInOrder];
        gShow.nextInOrder = (gShow.nextInOrder + 1) % count;
        const PictureFile& file = gShow.data->pictures[index];
        Picture picture;
        if (LoadPicture(file.path.c_str(), gShow.settings.background, &picture)) {
            FreePicture(&gShow.current);
            gShow.current = picture;
            gShow.currentNumber = file.number;
            gShow.anyDecoded = true;
            return true;
        }
    }
    return false;
}

void DrawCentredText(HDC dc, const RECT& screen, const std::wstring& text, bool atBottom) {
    const int screenHeight = screen.bottom - screen.top;
    const ShowTextBand band = ShowTextBandFor(screen.right - screen.left, screenHeight);
    HFONT font = CreateFontW(-band.lineHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT area = {screen.left + band.left, 0, screen.left + band.right, 0};
    DrawTextW(dc, text.c_str(), -1, &area, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    int textHeight = area.bottom - area.top;
    area.left = screen.left + band.left;
    area.right = screen.left + band.right;
    area.top = screen.top + (atBottom ? CaptionTop(band, screenHeight, textHeight)
                                      : MessageTop(screenHeight, textHeight));
    area.bottom = area.top + textHeight;
    SetBkMode(dc, TRANSPARENT);
    // A dark shadow keeps white text readable on a light picture.
    RECT shadow = area;
    OffsetRect(&shadow, 2, 2);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, text.c_str(), -1, &shadow, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, text.c_str(), -1, &area, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

// Draws what the show shows now into a new bitmap of the window's size.
HBITMAP ComposeFrame(HDC reference) {
    HDC dc = CreateCompatibleDC(reference);
    HBITMAP bitmap = CreateCompatibleBitmap(reference, gShow.width, gShow.height);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all = {0, 0, gShow.width, gShow.height};
    HBRUSH brush = CreateSolidBrush(Colour(gShow.settings.background));
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    for (const RECT& screen : gShow.screens) {
        int screenWidth = screen.right - screen.left;
        int screenHeight = screen.bottom - screen.top;
        if (gShow.noPictures) {
            DrawCentredText(dc, screen, CurrentTexts().noPictures, false);
            continue;
        }
        if (!gShow.current.bitmap)
            continue;
        PictureRect place =
            FitPicture(gShow.settings.fit, gShow.current.width, gShow.current.height,
                                 screenWidth, screenHeight);
        HRGN clip = CreateRectRgnIndirect(&screen);
        SelectClipRgn(dc, clip);
        HDC pictureDc = CreateCompatibleDC(reference);
        HGDIOBJ oldPicture = SelectObject(pictureDc, gShow.current.bitmap);
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, screen.left + place.x, screen.top + place.y, place.width, place.height,
                   pictureDc, 0, 0, gShow.current.width, gShow.current.height, SRCCOPY);
        SelectObject(pictureDc, oldPicture);
        DeleteDC(pictureDc);
        auto caption = gShow.settings.captions.find(gShow.currentNumber);
        if (caption != gShow.settings.captions.end() && !caption->second.empty() &&
            !gShow.preview)
            DrawCentredText(dc, screen, Wide(caption->second), true);
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    }
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return bitmap;
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC screen = BeginPaint(window, &paint);
    if (!gShow.frame)
        gShow.frame = ComposeFrame(screen);
    HDC dc = CreateCompatibleDC(screen);
    if (gShow.fadeStep > 0 && gShow.previousFrame && gShow.blendFrame) {
        // The new frame over the old one, more opaque with every step.
        HDC blend = CreateCompatibleDC(screen);
        HGDIOBJ oldMixed = SelectObject(blend, gShow.blendFrame);
        HGDIOBJ oldFrame = SelectObject(dc, gShow.previousFrame);
        BitBlt(blend, 0, 0, gShow.width, gShow.height, dc, 0, 0, SRCCOPY);
        SelectObject(dc, gShow.frame);
        BLENDFUNCTION function = {AC_SRC_OVER, 0,
                                  static_cast<BYTE>(gShow.fadeStep * 255 / kFadeSteps), 0};
        AlphaBlend(blend, 0, 0, gShow.width, gShow.height, dc, 0, 0, gShow.width, gShow.height,
                   function);
        BitBlt(screen, 0, 0, gShow.width, gShow.height, blend, 0, 0, SRCCOPY);
        SelectObject(dc, oldFrame);
        SelectObject(blend, oldMixed);
        DeleteDC(blend);
    } else {
        HGDIOBJ oldFrame = SelectObject(dc, gShow.frame);
        BitBlt(screen, 0, 0, gShow.width, gShow.height, dc, 0, 0, SRCCOPY);
        SelectObject(dc, oldFrame);
    }
    DeleteDC(dc);
    EndPaint(window, &paint);
}

void StartSlideTimer(HWND window) {
    SetTimer(window, kSlideTimer, static_cast<UINT>(gShow.settings.seconds) * 1000u, nullptr);
}

void FinishFade(HWND window) {
    KillTimer(window, kFadeTimer);
    gShow.fadeStep = 0;
    if (gShow.previousFrame)
        DeleteObject(gShow.previousFrame);
    if (gShow.blendFrame)
        DeleteObject(gShow.blendFrame);
    gShow.previousFrame = nullptr;
    gShow.blendFrame = nullptr;
}

void NextSlide(HWND window) {
    if (gShow.order.size() < 2 || !LoadNextPicture())
        return;
    FinishFade(window);
    HDC screen = GetDC(window);
    HBITMAP next = ComposeFrame(screen);
    // A fade needs a third frame for its steps; without the memory for it
    // the show cuts.
    if (gShow.settings.transition == SlideTransition::Fade && gShow.frame && next)
        gShow.blendFrame = CreateCompatibleBitmap(screen, gShow.width, gShow.height);
    ReleaseDC(window, screen);
    if (gShow.blendFrame) {
        gShow.previousFrame = gShow.frame;
        gShow.fadeStep = 1;
        // The picture's time starts when the fade is over, so that a slow
        // fade never eats it up.
        KillTimer(window, kSlideTimer);
        SetTimer(window, kFadeTimer, kFadeStepMillis, nullptr);
    } else if (gShow.frame) {
        DeleteObject(gShow.frame);
    }
    gShow.frame = next;
    InvalidateRect(window, nullptr, FALSE);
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
        DestroyWindow(window);
        return 0;
    }
    switch (message) {
        case WM_CREATE:
            StartSlideTimer(window);
            return 0;
        case WM_TIMER:
            if (wParam == kSlideTimer) {
                NextSlide(window);
            } else if (wParam == kFadeTimer) {
                if (++gShow.fadeStep > kFadeSteps) {
                    FinishFade(window);
                    StartSlideTimer(window);
                }
                InvalidateRect(window, nullptr, FALSE);
            }
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint(window);
            return 0;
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
                    DestroyWindow(window);
                }
            }
            return 0;
        case WM_ACTIVATEAPP:
            // Another program took the screen: the show ends, as screen
            // savers do.
            if (!gShow.preview && !wParam) {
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
            KillTimer(window, kSlideTimer);
            KillTimer(window, kFadeTimer);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void StartShow(const DataFolder& data, const SlideShowSettings& settings,
               bool preview) {
    gShow.data = &data;
    gShow.settings = settings;
    gShow.preview = preview;
    uint64_t seed = static_cast<uint64_t>(GetTickCount()) << 32 | GetCurrentProcessId();
    gShow.order = ShowOrder(settings.order, data.pictures.size(), seed);
    gShow.noPictures = gShow.order.empty() || !LoadNextPicture();
}

void EndShow() {
    FreePicture(&gShow.current);
    if (gShow.frame)
        DeleteObject(gShow.frame);
    if (gShow.previousFrame)
        DeleteObject(gShow.previousFrame);
    if (gShow.blendFrame)
        DeleteObject(gShow.blendFrame);
    gShow = Show{};
}

bool RegisterShowClass(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ShowWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    windowClass.hCursor = nullptr;
    return RegisterClassA(&windowClass) != 0;
}

int RunMessages() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

}  // namespace

int RunFullScreen(HINSTANCE instance, const DataFolder& data,
                  const SlideShowSettings& settings) {
    if (!RegisterShowClass(instance))
        return 1;
    StartShow(data, settings, false);
    POINT origin = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
    gShow.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    gShow.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&origin));
    if (gShow.screens.empty())
        gShow.screens.push_back({0, 0, gShow.width, gShow.height});
    HWND window = CreateWindowExA(WS_EX_TOPMOST, kWindowClass, "Veltrane", WS_POPUP, origin.x,
                                  origin.y, gShow.width, gShow.height, nullptr, nullptr, instance,
                                  nullptr);
    if (!window) {
        EndShow();
        return 1;
    }
    ShowCursor(FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
    int code = RunMessages();
    ShowCursor(TRUE);
    EndShow();
    return code;
}

int RunPreview(HINSTANCE instance, HWND parent, const DataFolder& data,
               const SlideShowSettings& settings) {
    if (!IsWindow(parent) || !RegisterShowClass(instance))
        return 1;
    StartShow(data, settings, true);
    RECT area;
    GetClientRect(parent, &area);
    gShow.width = area.right;
    gShow.height = area.bottom;
    gShow.screens.push_back(area);
    HWND window = CreateWindowExA(0, kWindowClass, "Veltrane", WS_CHILD | WS_VISIBLE, 0, 0,
                                  gShow.width, gShow.height, parent, nullptr, instance, nullptr);
    if (!window) {
        EndShow();
        return 1;
    }
    int code = RunMessages();
    EndShow();
    return code;
}

}  // namespace veltrane
