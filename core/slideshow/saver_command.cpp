// The screen saver's command line.
#include "core/slideshow/saver_command.h"

namespace veltrane {
namespace {

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// A window handle in decimal; false when there are no digits or too many.
bool ParseWindow(std::string_view text, uint32_t* window) {
    text = SkipBlanks(text);
    uint64_t value = 0;
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + static_cast<uint64_t>(text[digits] - '0');
        if (value > UINT32_MAX)
            return false;
        ++digits;
    }
    if (digits == 0 || !SkipBlanks(text.substr(digits)).empty())
        return false;
    *window = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

SaverCommand ParseSaverCommand(std::string_view arguments) {
    SaverCommand command;
    arguments = SkipBlanks(arguments);
    while (!arguments.empty() && (arguments.back() == ' ' || arguments.back() == '\t'))
        arguments.remove_suffix(1);
    if (arguments.empty())
        return command;
    if (arguments.size() < 2 || (arguments[0] != '/' && arguments[0] != '-')) {
        command.mode = SaverMode::Unknown;
        return command;
    }
    char letter = arguments[1];
    if (letter >= 'A' && letter <= 'Z')
        letter = static_cast<char>(letter - 'A' + 'a');
    std::string_view rest = arguments.substr(2);
    if (!rest.empty() && rest[0] == ':')
        rest.remove_prefix(1);
    else if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t')
        letter = 0;  // "/sx" is no switch of ours
    switch (letter) {
        case 's':
            command.mode = rest.empty() ? SaverMode::FullScreen : SaverMode::Unknown;
            break;
        case 'p':
            command.mode =
                ParseWindow(rest, &command.window) ? SaverMode::Preview : SaverMode::Unknown;
            break;
        case 'c':
            command.mode = SaverMode::Settings;
            if (!SkipBlanks(rest).empty() && !ParseWindow(rest, &command.window))
                command.window = 0;
            break;
        default:
            command.mode = SaverMode::Unknown;
    }
    return command;
}

}  // namespace veltrane
