// The slide-show settings text: reader and writer.
#include "core/slideshow/slideshow_settings.h"

#include <cstdio>

#include "core/slideshow/picture_limits.h"

namespace veltrane {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A decimal number of at most 10 digits that fits in `high`; false otherwise.
bool ParseDecimal(std::string_view text, uint64_t high, uint64_t* value) {
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > high)
        return false;
    *value = n;
    return true;
}

}  // namespace

bool ParseSlideColour(std::string_view text, uint32_t* colour) {
    if (text.size() != 7 || text[0] != '#')
        return false;
    uint32_t value = 0;
    for (char c : text.substr(1)) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        value = value << 4 | digit;
    }
    *colour = value;
    return true;
}

bool ParseSlideExtension(std::string_view text, std::string* extension) {
    if (!text.empty() && text[0] == '.')
        text.remove_prefix(1);
    if (text.empty() || text.size() > 3)
        return false;
    std::string upper;
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            return false;
        upper += c;
    }
    *extension = upper;
    return true;
}

namespace {

// The caption as the writer keeps it: one line, at most SlideShowCaptionMax
// bytes, not cut inside a UTF-8 sequence, no spaces at either end.
std::string CleanCaption(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    if (line.size() > SlideShowCaptionMax) {
        size_t cut = SlideShowCaptionMax;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.resize(cut);
    }
    return std::string(Trim(line));
}

// The words of a setting's values, the default first: a value the list
// lacks is written as the default.
template <typename T>
struct Word {
    T value;
    const char* text;
};
constexpr Word<SlideOrder> OrderWords[] = {{SlideOrder::Packed, "packed"},
                                           {SlideOrder::Shuffled, "shuffled"}};
constexpr Word<SlideFit> FitWords[] = {
    {SlideFit::Fit, "fit"}, {SlideFit::Fill, "fill"}, {SlideFit::Centre, "centre"}};
constexpr Word<SlideTransition> TransitionWords[] = {{SlideTransition::Fade, "fade"},
                                                     {SlideTransition::Cut, "cut"},
                                                     {SlideTransition::Slide, "slide"},
                                                     {SlideTransition::Wipe, "wipe"}};
constexpr Word<SlideMotion> MotionWords[] = {{SlideMotion::None, "none"},
                                             {SlideMotion::PanZoom, "pan-zoom"}};

template <typename T, size_t N>
const char* NameOf(const Word<T> (&words)[N], T value) {
    for (const Word<T>& word : words)
        if (word.value == value)
            return word.text;
    return words[0].text;
}

template <typename T, size_t N>
bool ParseWord(const Word<T> (&words)[N], std::string_view text, T* value) {
    for (const Word<T>& word : words)
        if (text == word.text) {
            *value = word.value;
            return true;
        }
    return false;
}

std::string LineProblem(size_t line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

const char* SlideOrderName(SlideOrder order) {
    return NameOf(OrderWords, order);
}

const char* SlideFitName(SlideFit fit) {
    return NameOf(FitWords, fit);
}

const char* SlideTransitionName(SlideTransition transition) {
    return NameOf(TransitionWords, transition);
}

const char* SlideMotionName(SlideMotion motion) {
    return NameOf(MotionWords, motion);
}

bool ParseSlideMotion(std::string_view text, SlideMotion* motion) {
    return ParseWord(MotionWords, text, motion);
}

bool ParseSlideOrder(std::string_view text, SlideOrder* order) {
    return ParseWord(OrderWords, text, order);
}

bool ParseSlideFit(std::string_view text, SlideFit* fit) {
    return ParseWord(FitWords, text, fit);
}

bool ParseSlideTransition(std::string_view text, SlideTransition* transition) {
    return ParseWord(TransitionWords, text, transition);
}

std::string SlideColourText(uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", colour & 0xFFFFFFu);
    return text;
}

namespace {

// The text after a leading UTF-8 byte-order mark, which editors such as
// Notepad put before the first line.
std::string_view WithoutByteOrderMark(std::string_view text) {
    constexpr std::string_view Mark = "\xEF\xBB\xBF";
    if (text.substr(0, Mark.size()) == Mark)
        text.remove_prefix(Mark.size());
    return text;
}

}  // namespace

bool LooksLikeSlideShowSettings(std::string_view bytes) {
    bytes = WithoutByteOrderMark(bytes);
    std::string_view first = bytes.substr(0, bytes.find('\n'));
    first = Trim(first);
    if (first.substr(0, SlideShowMagic.size()) != SlideShowMagic)
        return false;
    std::string_view rest = first.substr(SlideShowMagic.size());
    uint64_t version;
    return rest.size() > 1 && rest[0] == ' ' && ParseDecimal(rest.substr(1), 65535, &version) &&
           version >= 1;
}

namespace {

// A list of pictures that is not whole would hide the pictures it leaves
// out; without a list every numbered file shows.
void DropPictureList(SlideShowRead* read, const std::string& why) {
    read->settings.pictures.clear();
    read->problems.push_back("picture list left out: " + why);
}

}  // namespace

SlideShowRead ParseSlideShowSettings(std::string_view text) {
    SlideShowRead read;
    if (!LooksLikeSlideShowSettings(text)) {
        read.problems.push_back("not a slide-show settings file");
        return read;
    }
    read.recognised = true;
    text = WithoutByteOrderMark(text);
    size_t lineNumber = 0;
    size_t start = 0;
    bool listOverflow = false;
    bool captionOverflow = false;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (lineNumber == 1) {
            uint64_t version = 0;
            (void)ParseDecimal(line.substr(SlideShowMagic.size() + 1), 65535, &version);
            read.version = static_cast<int>(version);
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            read.problems.push_back(LineProblem(lineNumber, "expected \"key = value\""));
            continue;
        }
        std::string_view key = Trim(line.substr(0, equals));
        std::string_view value = Trim(line.substr(equals + 1));
        std::string keyText(key);
        SlideShowSettings& s = read.settings;
        bool good = true;
        if (key == "seconds") {
            uint64_t n = 0;
            good = ParseDecimal(value, SlideSecondsMax, &n) && n >= SlideSecondsMin;
            if (good)
                s.seconds = static_cast<int>(n);
        } else if (key == "order") {
            good = ParseSlideOrder(value, &s.order);
        } else if (key == "fit") {
            good = ParseSlideFit(value, &s.fit);
        } else if (key == "background") {
            good = ParseSlideColour(value, &s.background);
        } else if (key == "transition") {
            good = ParseSlideTransition(value, &s.transition);
        } else if (key == "motion") {
            good = ParseSlideMotion(value, &s.motion);
        } else if (key.substr(0, 8) == "picture ") {
            uint64_t number = 0;
            std::string extension;
            if (!ParseDecimal(Trim(key.substr(8)), UINT32_MAX, &number)) {
                read.problems.push_back(LineProblem(lineNumber, "bad picture number"));
                continue;
            }
            good = ParseSlideExtension(value, &extension);
            if (good && s.pictures.size() == SlideShowPicturesMax &&
                !s.pictures.count(static_cast<uint32_t>(number)))
                listOverflow = true;
            else if (good)
                s.pictures[static_cast<uint32_t>(number)] = extension;
        } else if (key.substr(0, 8) == "caption ") {
            uint64_t number = 0;
            if (!ParseDecimal(Trim(key.substr(8)), UINT32_MAX, &number)) {
                read.problems.push_back(LineProblem(lineNumber, "bad caption number"));
                continue;
            }
            // Captions beyond the limit belong to no picture the show has.
            if (s.captions.size() < SlideShowPicturesMax ||
                s.captions.count(static_cast<uint32_t>(number)))
                s.captions[static_cast<uint32_t>(number)] = CleanCaption(value);
            else
                captionOverflow = true;
        } else {
            read.problems.push_back(LineProblem(lineNumber, "unknown key \"" + keyText + "\""));
            continue;
        }
        if (!good) {
            read.problems.push_back(
                LineProblem(lineNumber, "bad " + keyText + " \"" + std::string(value) + "\""));
        }
    }
    if (listOverflow)
        DropPictureList(&read, "more than " + std::to_string(SlideShowPicturesMax) + " pictures");
    if (captionOverflow)
        read.problems.push_back("captions after the first " +
                                std::to_string(SlideShowPicturesMax) + " left out");
    return read;
}

SlideShowRead ReadSlideShowSettings(const char* path) {
    std::string text;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        SlideShowRead read;
        read.problems.push_back(std::string("cannot read ") + path);
        return read;
    }
    char buffer[4096];
    size_t count;
    bool cut = false;
    // A settings file is small; only the beginning of a huge one is read.
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (text.size() + count > SlideShowSettingsBytesMax) {
            text.append(buffer, SlideShowSettingsBytesMax - text.size());
            cut = true;
            break;
        }
        text.append(buffer, count);
    }
    std::fclose(file);
    if (cut) {
        // The last line may be cut in the middle, and the list may go on
        // beyond it.
        text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    }
    SlideShowRead read = ParseSlideShowSettings(text);
    if (cut && read.recognised)
        DropPictureList(&read, "the file is longer than " +
                                   std::to_string(SlideShowSettingsBytesMax) + " bytes");
    return read;
}

std::string WriteSlideShowSettings(const SlideShowSettings& settings) {
    int seconds = settings.seconds;
    if (seconds < SlideSecondsMin)
        seconds = SlideSecondsMin;
    if (seconds > SlideSecondsMax)
        seconds = SlideSecondsMax;
    std::string text = std::string(SlideShowMagic) + " " + std::to_string(SlideShowVersion) + "\n";
    text += "seconds = " + std::to_string(seconds) + "\n";
    text += std::string("order = ") + SlideOrderName(settings.order) + "\n";
    text += std::string("fit = ") + SlideFitName(settings.fit) + "\n";
    text += std::string("background = ") + SlideColourText(settings.background) + "\n";
    text += std::string("transition = ") + SlideTransitionName(settings.transition) + "\n";
    // Only when it moves: a saver older than the key would name it a problem.
    if (settings.motion != SlideMotion::None)
        text += std::string("motion = ") + SlideMotionName(settings.motion) + "\n";
    for (const auto& [number, given] : settings.pictures) {
        std::string extension;
        if (ParseSlideExtension(given, &extension))
            text += "picture " + std::to_string(number) + " = " + extension + "\n";
    }
    for (const auto& [number, caption] : settings.captions)
        text += "caption " + std::to_string(number) + " = " + CleanCaption(caption) + "\n";
    return text;
}

}  // namespace veltrane
