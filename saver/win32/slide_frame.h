// A screen-sized picture ready to show: the pixels of the whole window, and
// the caption of each screen kept apart as the text's coverage, so that a
// caption can fade on its own while its picture changes (caption_overlay.h).
// Frames are made once, at the window's size, and reused for every picture.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "saver/win32/picture.h"

namespace veltrane {

struct CaptionPatch {
    RECT place = {};                // in the frame; empty when no caption shows
    HBITMAP bitmap = nullptr;       // 32-bit top-down DIB: white text on black
    uint32_t* coverage = nullptr;   // its pixels, `capacity.cx` a row
    SIZE capacity = {};
};

struct SlideFrame {
    HBITMAP bitmap = nullptr;  // 32-bit top-down DIB of the window's size
    FrameBits pixels = {};
    std::vector<CaptionPatch> captions;  // one per screen
    // With motion: the frame enlarged by PanZoomScale, of which each step
    // shows a part in `pixels`; which way it moves; when its change began.
    FrameBits moving = {};
    uint32_t turn = 0;
    double motionStart = 0;
    uint32_t number = 0;  // the picture's numbered file
};

// Makes a frame of width x height with room for a caption on each screen
// (rectangles in frame coordinates), and with `motion` room for the enlarged
// frame; false, with nothing to free, without the memory.
bool CreateSlideFrame(int width, int height, const std::vector<RECT>& screens, bool motion,
                      SlideFrame* frame);
void FreeSlideFrame(SlideFrame* frame);

// Fills the frame with the colour 0xRRGGBB and takes its captions away.
void ClearFrame(SlideFrame* frame, unsigned colour);

// Draws `text` as the caption of screen `index`, centred near its
// bottom. Pictures' captions use `atBottom`; a message in the middle of the
// screen does not.
void DrawCaption(SlideFrame* frame, size_t index, const RECT& screen, const std::wstring& text,
                 bool atBottom);

// `out` = the frame with its captions at full strength.
void ComposeStill(const SlideFrame& frame, const FrameBits& out);

// Lays the frame's captions at full strength over `out`.
void DrawCaptions(const SlideFrame& frame, const FrameBits& out);

// `out` = one step of the change from `from` to `to` at `progress` (0 ... 1),
// the old captions fading out in its first half and the new ones in during
// its second, so that the two never show together.
void ComposeStep(SlideTransition transition, const SlideFrame& from, const SlideFrame& to,
                 double progress, const FrameBits& out);

}  // namespace veltrane
