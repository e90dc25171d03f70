// The slide show's settings as given on the command line or in a project.
#include "tool/package/slideshow_choices.h"

#include "tool/package/number_range.h"

namespace veltrane {

bool SlideShowChoices::IsKey(std::string_view key) {
    for (const char* k : Keys)
        if (key == k)
            return true;
    return false;
}

Status SlideShowChoices::Set(std::string_view key, std::string_view value) {
    bool good = false;
    const char* expected = "";
    std::string range;
    if (key == "seconds") {
        auto n = ParseNumber(value, SlideSecondsRange);
        good = n.has_value();
        if (good)
            seconds = static_cast<int>(*n);
        range = RangeText(SlideSecondsRange);
        expected = range.c_str();
    } else if (key == "order") {
        SlideOrder o{};
        if ((good = ParseSlideOrder(value, &o)))
            order = o;
        expected = "packed or shuffled";
    } else if (key == "fit") {
        SlideFit f{};
        if ((good = ParseSlideFit(value, &f)))
            fit = f;
        expected = "fit, fill or centre";
    } else if (key == "background") {
        uint32_t c = 0;
        if ((good = ParseSlideColour(value, &c)))
            background = c;
        expected = "a colour #RRGGBB";
    } else if (key == "transition") {
        SlideTransition t{};
        if ((good = ParseSlideTransition(value, &t)))
            transition = t;
        expected = "fade, cut, slide or wipe";
    } else if (key == "motion") {
        SlideMotion m{};
        if ((good = ParseSlideMotion(value, &m)))
            motion = m;
        expected = "none or pan-zoom";
    } else {
        return Fail("is no slide-show setting");
    }
    if (!good)
        return Fail(std::string("must be ") + expected + ", not \"" + std::string(value) + "\"");
    return Status::Ok();
}

std::optional<std::string> SlideShowChoices::Text(std::string_view key) const {
    if (key == "seconds" && seconds)
        return std::to_string(*seconds);
    if (key == "order" && order)
        return SlideOrderName(*order);
    if (key == "fit" && fit)
        return SlideFitName(*fit);
    if (key == "background" && background)
        return SlideColourText(*background);
    if (key == "transition" && transition)
        return SlideTransitionName(*transition);
    if (key == "motion" && motion)
        return SlideMotionName(*motion);
    return std::nullopt;
}

bool SlideShowChoices::Any() const {
    return seconds || order || fit || background || transition || motion;
}

void SlideShowChoices::ApplyTo(SlideShowSettings& settings) const {
    settings.seconds = seconds.value_or(settings.seconds);
    settings.order = order.value_or(settings.order);
    settings.fit = fit.value_or(settings.fit);
    settings.background = background.value_or(settings.background);
    settings.transition = transition.value_or(settings.transition);
    settings.motion = motion.value_or(settings.motion);
}

}  // namespace veltrane
