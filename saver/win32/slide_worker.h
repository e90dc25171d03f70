// The thread that prepares the show's next picture while the current one
// shows: it decodes the next picture of the show's order, scales it once,
// upright, to its place on every screen and draws its caption, into a frame
// that the window's thread then only copies and blends. The window's thread
// never waits for it: it asks for a picture and is told by a message.
#pragma once

#include <windows.h>

#include <vector>

#include "saver/win32/data_folder.h"
#include "saver/win32/slide_frame.h"
#include "core/slideshow/slideshow_settings.h"

namespace veltrane {

struct SlideWorkerSetup {
    HWND window;          // told by posting `readyMessage`
    UINT readyMessage;    // wParam 1: the frame holds the next picture; 0: no picture
                          // of the show decodes
    const DataFolder* data;
    SlideShowSettings settings;
    std::vector<size_t> order;  // indices into data->pictures
    std::vector<RECT> screens;  // in frame coordinates
    bool captions;              // draw the pictures' captions
    bool keepFrames;            // keep each picture's frame once made (the preview's
                                // small ones, without captions), up to
                                // KeptFramesBytesMax in all
};

inline constexpr size_t KeptFramesBytesMax = 8u << 20;

// Starts the thread; false when it cannot run.
bool StartSlideWorker(const SlideWorkerSetup& setup);

// Asks for the next picture of the order, drawn into `frame`, which the
// window's thread leaves alone until the message comes.
void PrepareNextSlide(SlideFrame* frame);

// Asks the thread to end and waits at most `millis` for it; true when it
// ended (a picture being decoded cannot be stopped half way).
bool StopSlideWorker(DWORD millis);

}  // namespace veltrane
