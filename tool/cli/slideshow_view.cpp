// Reading a slide show's settings out of an installer.
#include "tool/cli/slideshow_view.h"

#include <cstdio>

#include "tool/cli/console.h"

namespace veltrane {
namespace {

const uint32_t kMaxSettingsBytes = 64 * 1024;

std::string Colour(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
    return text;
}

}  // namespace

std::optional<SlideShowSettings> SlideShowOf(const InstallerView& view) {
    if (view.catalogue.entries.size() < 2)
        return std::nullopt;
    const CatalogueEntry data = view.catalogue.entries[1];
    if (data.fault != CatalogueOk || data.overlaps != NoEntry ||
        InstalledSize(&data.record) > kMaxSettingsBytes)
        return std::nullopt;
    std::string text;
    auto sink = [&](const uint8_t* bytes, int32_t count) {
        text.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
        return text.size() <= kMaxSettingsBytes;
    };
    EntryExpander expander;
    if (!expander.Expand(view.file, data.record, MakeSink(sink)))
        return std::nullopt;
    SlideShowRead read = ParseSlideShowSettings(text);
    if (!read.recognised)
        return std::nullopt;
    return read.settings;
}

std::string SlideShowSummary(const SlideShowSettings& s) {
    std::string text = std::to_string(s.seconds) + " s a picture, " + SlideOrderName(s.order) +
                       ", " + SlideFitName(s.fit) + ", background " + Colour(s.background) + ", " +
                       (s.transition == SlideTransition::Fade
                            ? std::string("cross-fade")
                            : std::string(SlideTransitionName(s.transition)));
    if (s.motion == SlideMotion::PanZoom)
        text += ", pan and zoom";
    if (!s.captions.empty())
        text += ", " + std::to_string(s.captions.size()) +
                (s.captions.size() == 1 ? " caption" : " captions");
    return text;
}

std::string SlideShowJson(const SlideShowSettings& s) {
    std::string text = "{\"seconds\": " + std::to_string(s.seconds) + ", \"order\": \"" +
                       SlideOrderName(s.order) + "\", \"fit\": \"" + SlideFitName(s.fit) +
                       "\", \"background\": \"" + Colour(s.background) + "\", \"transition\": \"" +
                       SlideTransitionName(s.transition) + "\", ";
    // As in the settings file: only when it moves.
    if (s.motion != SlideMotion::None)
        text += std::string("\"motion\": \"") + SlideMotionName(s.motion) + "\", ";
    text += "\"captions\": {";
    bool first = true;
    for (const auto& [number, caption] : s.captions) {
        text += (first ? "\"" : ", \"") + std::to_string(number) + "\": " + JsonString(caption);
        first = false;
    }
    return text + "}}";
}

}  // namespace veltrane
