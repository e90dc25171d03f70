// Frames and their captions.
#include "saver/win32/slide_frame.h"

#include <algorithm>
#include <cstring>

#include "core/slideshow/caption_overlay.h"
#include "core/slideshow/pan_zoom.h"
#include "core/slideshow/slide_transition.h"

namespace veltrane {
namespace {

HBITMAP CreateBits(int width, int height, uint32_t** bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    *bits = static_cast<uint32_t*>(pixels);
    return bitmap;
}

void OverlayCaptions(const SlideFrame& frame, const FrameBits& out, int opacity) {
    if (opacity <= 0)
        return;
    for (const CaptionPatch& patch : frame.captions) {
        const int width = patch.place.right - patch.place.left;
        for (int y = patch.place.top; y < patch.place.bottom; ++y)
            OverlayCaption(out.bits + static_cast<ptrdiff_t>(y) * out.width + patch.place.left,
                           patch.coverage + static_cast<ptrdiff_t>(y - patch.place.top) *
                                                patch.capacity.cx,
                           width, opacity);
    }
}

}  // namespace

bool CreateSlideFrame(int width, int height, const std::vector<RECT>& screens, bool motion,
                      SlideFrame* frame) {
    *frame = SlideFrame{};
    frame->bitmap = CreateBits(width, height, &frame->pixels.bits);
    frame->pixels.width = width;
    frame->pixels.height = height;
    bool good = frame->bitmap != nullptr;
    if (motion) {
        frame->moving.width = PanZoomSide(width);
        frame->moving.height = PanZoomSide(height);
        frame->moving.bits = static_cast<uint32_t*>(
            HeapAlloc(GetProcessHeap(), 0,
                      static_cast<size_t>(frame->moving.width) * frame->moving.height *
                          sizeof(uint32_t)));
        good = good && frame->moving.bits;
    }
    for (const RECT& screen : screens) {
        // A caption takes at most the screen's width and a third of its height.
        CaptionPatch patch;
        patch.capacity.cx = screen.right - screen.left;
        patch.capacity.cy = std::max<LONG>((screen.bottom - screen.top) / 3, 1);
        patch.bitmap = CreateBits(patch.capacity.cx, patch.capacity.cy, &patch.coverage);
        good = good && patch.bitmap;
        frame->captions.push_back(patch);
    }
    if (!good)
        FreeSlideFrame(frame);
    return good;
}

void FreeSlideFrame(SlideFrame* frame) {
    if (frame->bitmap)
        DeleteObject(frame->bitmap);
    if (frame->moving.bits)
        HeapFree(GetProcessHeap(), 0, frame->moving.bits);
    for (CaptionPatch& patch : frame->captions)
        if (patch.bitmap)
            DeleteObject(patch.bitmap);
    *frame = SlideFrame{};
}

void ClearFrame(SlideFrame* frame, unsigned colour) {
    const size_t count = static_cast<size_t>(frame->pixels.width) * frame->pixels.height;
    std::fill(frame->pixels.bits, frame->pixels.bits + count, colour & 0xFFFFFFu);
    for (CaptionPatch& patch : frame->captions) patch.place = {};
}

void DrawCaption(SlideFrame* frame, size_t index, const RECT& screen, const std::wstring& text,
                 bool atBottom) {
    if (index >= frame->captions.size() || text.empty())
        return;
    CaptionPatch& patch = frame->captions[index];
    const int screenWidth = screen.right - screen.left;
    const int screenHeight = screen.bottom - screen.top;
    const CaptionMetrics metrics = CaptionMetricsFor(screenWidth, screenHeight);
    const int pad = metrics.pad;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, patch.bitmap);
    HFONT font = CreateFontW(-metrics.lineHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);
    const UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    RECT measure = {0, 0, metrics.wrapWidth, 0};
    DrawTextW(dc, text.c_str(), -1, &measure, format | DT_CALCRECT);
    const int boxWidth = std::min<int>(measure.right + 2 * pad, patch.capacity.cx);
    const int boxHeight = std::min<int>(measure.bottom + 2 * pad, patch.capacity.cy);
    RECT box = {0, 0, boxWidth, boxHeight};
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT textArea = {pad, pad, boxWidth - pad, boxHeight - pad};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, text.c_str(), -1, &textArea, format);
    GdiFlush();
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    const CaptionSpot spot =
        CaptionSpotFor(screenWidth, screenHeight, boxWidth, boxHeight, atBottom);
    const int left = screen.left + spot.left;
    const int top = screen.top + spot.top;
    patch.place = {left, top, left + boxWidth, top + boxHeight};
}

void ComposeStill(const SlideFrame& frame, const FrameBits& out) {
    std::memcpy(out.bits, frame.pixels.bits,
                static_cast<size_t>(out.width) * out.height * sizeof(uint32_t));
    OverlayCaptions(frame, out, 256);
}

void DrawCaptions(const SlideFrame& frame, const FrameBits& out) {
    OverlayCaptions(frame, out, 256);
}

void ComposeStep(SlideTransition transition, const SlideFrame& from, const SlideFrame& to,
                 double progress, const FrameBits& out) {
    DrawTransition(transition, from.pixels.bits, to.pixels.bits, out.bits, out.width, out.height,
                   progress);
    OverlayCaptions(from, out, LeavingCaptionOpacity(progress));
    OverlayCaptions(to, out, ComingCaptionOpacity(progress));
}

}  // namespace veltrane
