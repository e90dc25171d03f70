// Text on the slide show's screen.
#include "core/slideshow/show_layout.h"

#include <algorithm>

namespace veltrane {

ShowTextBand ShowTextBandFor(int screenWidth, int screenHeight) {
    const int margin = screenWidth / 20;
    return {std::max(screenHeight / 30, 8), margin, screenWidth - margin};
}

int CaptionTop(const ShowTextBand& band, int screenHeight, int textHeight) {
    return screenHeight - textHeight - band.lineHeight;
}

int MessageTop(int screenHeight, int textHeight) {
    return (screenHeight - textHeight) / 2;
}

}  // namespace veltrane
