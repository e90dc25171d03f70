// How the slide show lays out text on a screen and how long its cross-fade
// runs: the saver draws with these and the Studio's preview plays the show
// with them, so that both look alike. Where the picture goes is
// FitPicture's.
#pragma once

namespace veltrane {

// A cross-fade: kFadeSteps frames, kFadeStepMillis apart (0.6 seconds). A
// picture's own time starts when its fade is over.
inline constexpr int kFadeSteps = 15;
inline constexpr int kFadeStepMillis = 40;

// Text on a screen of screenWidth x screenHeight: a font lineHeight pixels
// high (a thirtieth of the screen, at least 8), wrapped and centred between
// `left` and `right` (a twentieth of the width in from each side).
struct ShowTextBand {
    int lineHeight = 0;
    int left = 0;
    int right = 0;
};
ShowTextBand ShowTextBandFor(int screenWidth, int screenHeight);

// The top of a block of text textHeight pixels high: a caption ends one line
// above the screen's bottom edge; a message stands in the middle.
int CaptionTop(const ShowTextBand& band, int screenHeight, int textHeight);
int MessageTop(int screenHeight, int textHeight);

}  // namespace veltrane
