// Preparing pictures off the window's thread.
#include "saver/win32/slide_worker.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "saver/win32/picture.h"
#include "saver/win32/show_trace.h"
#include "core/slideshow/pan_zoom.h"
#include "core/slideshow/picture_fit.h"

namespace veltrane {
namespace {

struct Worker {
    SlideWorkerSetup setup;
    HANDLE thread = nullptr;
    HANDLE wake = nullptr;         // auto-reset: a job or the end was asked for
    SlideFrame* volatile job = nullptr;
    volatile LONG quit = 0;
    size_t nextInOrder = 0;
    uint32_t turn = 0;  // counts the pictures prepared: each moves its own way
    // Frames kept by the picture's place in the order, so that a picture is
    // decoded once, not on every round; empty where none is kept.
    std::vector<std::vector<uint32_t>> kept;
    size_t keptBytes = 0;
};

Worker gWorker;

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty())
        return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                     nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

// Draws the picture on every screen of a frame enlarged `scale` times;
// false when the memory ran out.
bool DrawOnScreens(const DecodedPicture& picture, const FrameBits& target, double scale) {
    const SlideShowSettings& settings = gWorker.setup.settings;
    std::fill(target.bits, target.bits + static_cast<size_t>(target.width) * target.height,
              settings.background & 0xFFFFFFu);
    for (const RECT& screen : gWorker.setup.screens) {
        const int left = static_cast<int>(screen.left * scale + 0.5);
        const int top = static_cast<int>(screen.top * scale + 0.5);
        const int width = static_cast<int>(screen.right * scale + 0.5) - left;
        const int height = static_cast<int>(screen.bottom * scale + 0.5) - top;
        PictureRect place =
            FitPicture(settings.fit, picture.ShownWidth(), picture.ShownHeight(), width, height);
        if (!DrawPicture(picture, VisiblePartOf(place, width, height), left, top,
                         settings.background, target))
            return false;
    }
    return true;
}

// The largest size a picture of shownWidth x shownHeight is drawn at on
// any screen of a frame enlarged `scale` times.
DrawnSize LargestOnScreens(int shownWidth, int shownHeight, double scale) {
    DrawnSize largest{0, 0};
    for (const RECT& screen : gWorker.setup.screens) {
        const int width = static_cast<int>((screen.right - screen.left) * scale + 1);
        const int height = static_cast<int>((screen.bottom - screen.top) * scale + 1);
        const PictureRect place =
            FitPicture(gWorker.setup.settings.fit, shownWidth, shownHeight, width, height);
        largest.width = std::max(largest.width, place.width);
        largest.height = std::max(largest.height, place.height);
    }
    return largest;
}

// Fills the frame with the next picture of the order that decodes; false
// when none of the whole order does.
bool PrepareFrame(SlideFrame* frame) {
    const std::vector<size_t>& order = gWorker.setup.order;
    // With motion every step draws from the enlarged frame, the frame's own
    // pixels included: only the enlarged one is made.
    const bool moving = frame->moving.bits != nullptr;
    const FrameBits& target = moving ? frame->moving : frame->pixels;
    const size_t targetCount = static_cast<size_t>(target.width) * target.height;
    for (size_t tried = 0; tried < order.size() && !gWorker.quit; ++tried) {
        const size_t place = gWorker.nextInOrder;
        const PictureFile& file = gWorker.setup.data->pictures[order[place]];
        gWorker.nextInOrder = (gWorker.nextInOrder + 1) % order.size();
        if (!gWorker.kept[place].empty()) {
            ClearFrame(frame, gWorker.setup.settings.background);
            std::copy(gWorker.kept[place].begin(), gWorker.kept[place].end(), target.bits);
            frame->number = file.number;
            frame->turn = gWorker.turn++;
            return true;
        }
        // The preview's small frames are drawn from a camera's thumbnail
        // where it is large enough; the show decodes every picture whole.
        DecodedPicture picture;
        DrawnSizeOf drawnSizeOf;
        if (gWorker.setup.keepFrames)
            drawnSizeOf = [scale = moving ? PanZoomScale : 1.0](int width, int height) {
                return LargestOnScreens(width, height, scale);
            };
        if (!DecodePicture(file.path.c_str(), &picture, drawnSizeOf))
            continue;
        TraceShow("decoded", file.number);
        if (picture.width < picture.fileWidth)
            TraceShow("reduced", file.number);
        ClearFrame(frame, gWorker.setup.settings.background);
        bool drawn = DrawOnScreens(picture, target, moving ? PanZoomScale : 1);
        FreeDecoded(&picture);
        if (!drawn)
            continue;
        frame->number = file.number;
        frame->turn = gWorker.turn++;
        if (gWorker.setup.keepFrames && !gWorker.setup.captions &&
            gWorker.keptBytes + targetCount * sizeof(uint32_t) <= KeptFramesBytesMax) {
            gWorker.kept[place].assign(target.bits, target.bits + targetCount);
            gWorker.keptBytes += targetCount * sizeof(uint32_t);
        }
        auto caption = gWorker.setup.settings.captions.find(file.number);
        if (gWorker.setup.captions && caption != gWorker.setup.settings.captions.end() &&
            !caption->second.empty())
            for (size_t i = 0; i < gWorker.setup.screens.size(); ++i)
                DrawCaption(frame, i, gWorker.setup.screens[i], Wide(caption->second), true);
        TraceShow("drawn", file.number);
        return true;
    }
    return false;
}

DWORD WINAPI WorkerMain(LPVOID) {
    for (;;) {
        WaitForSingleObject(gWorker.wake, INFINITE);
        if (gWorker.quit)
            return 0;
        SlideFrame* frame = gWorker.job;
        if (!frame)
            continue;
        gWorker.job = nullptr;
        TraceShow("prepare", 0);
        bool ready = PrepareFrame(frame);
        if (gWorker.quit)
            return 0;
        PostMessageA(gWorker.setup.window, gWorker.setup.readyMessage, ready ? 1 : 0, 0);
    }
}

}  // namespace

bool StartSlideWorker(const SlideWorkerSetup& setup) {
    gWorker.setup = setup;
    gWorker.kept.resize(setup.order.size());
    gWorker.wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!gWorker.wake)
        return false;
    gWorker.thread = CreateThread(nullptr, 0, WorkerMain, nullptr, 0, nullptr);
    return gWorker.thread != nullptr;
}

void PrepareNextSlide(SlideFrame* frame) {
    gWorker.job = frame;
    SetEvent(gWorker.wake);
}

bool StopSlideWorker(DWORD millis) {
    if (!gWorker.thread)
        return true;
    InterlockedExchange(&gWorker.quit, 1);
    SetEvent(gWorker.wake);
    return WaitForSingleObject(gWorker.thread, millis) == WAIT_OBJECT_0;
}

}  // namespace veltrane
