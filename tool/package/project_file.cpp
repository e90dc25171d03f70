// Reading and writing project files.
#include "tool/package/project_file.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "tool/hostos/file_names.h"
#include "tool/package/mapped_file.h"
#include "tool/package/number_range.h"
#include "tool/package/windows1252.h"

namespace veltrane {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string HexByte(char byte) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    auto b = static_cast<uint8_t>(byte);
    return std::string("0x") + Digits[b >> 4] + Digits[b & 15];
}

std::string_view Trim(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The UTF-8 form of UTF-16 text after its byte-order mark; fails naming
// the first fault.
Result<std::string> DecodeUtf16(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0)
        return Fail("UTF-16 with an odd number of bytes; it was cut short");
    auto unit = [&](size_t i) {
        auto hi = static_cast<uint8_t>(bytes[i + (bigEndian ? 0 : 1)]);
        auto lo = static_cast<uint8_t>(bytes[i + (bigEndian ? 1 : 0)]);
        return static_cast<uint32_t>(hi << 8 | lo);
    };
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        uint32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 2 < bytes.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            return Fail("not valid UTF-16 (a lone surrogate at byte " +
                        std::to_string(i + 2) + ")");
        }
        AppendUtf8(out, c);
    }
    return Result<std::string>::Ok(std::move(out));
}

// The project's text as UTF-8: UTF-16 with a byte-order mark decoded, UTF-8
// as it is. Fails on zero bytes, naming UTF-16 without its mark where they
// look like it.
Result<std::string> ProjectText(const std::string& bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return DecodeUtf16(std::string_view(bytes).substr(2), bytes[0] == '\xFE');
    size_t zero = bytes.find('\0');
    if (zero == std::string::npos)
        return Result<std::string>::Ok(bytes);
    // Text of ASCII characters in UTF-16 has every other byte zero.
    size_t alternate = 0;
    for (size_t i = zero % 2; i < std::min<size_t>(bytes.size(), 200); i += 2)
        alternate += bytes[i] == '\0' ? 1 : 0;
    if (bytes.size() >= 4 && alternate * 2 >= std::min<size_t>(bytes.size(), 200) / 2)
        return Fail("UTF-16 without a byte-order mark; save it as UTF-8, or as UTF-16 with "
                    "its byte-order mark");
    return Fail("holds a zero byte (at offset " + std::to_string(zero) +
                "); a project file is text, UTF-8 or UTF-16");
}

// A path as written: '\' is a separator on every system.
std::filesystem::path PathOfValue(std::string_view value, const std::filesystem::path& folder) {
    std::string text(value);
    std::replace(text.begin(), text.end(), '\\', '/');
    return folder / PathFromUtf8(text);
}

}  // namespace

Result<ProjectFile> ParseProjectFile(const std::string& bytes, const std::filesystem::path& folder) {
    using R = Result<ProjectFile>;
    auto text = ProjectText(bytes);
    if (!text)
        return R::Fail(text.error);
    ProjectFile project;
    std::istringstream lines(*text);
    std::string line;
    int number = 0;
    std::string lastKey;
    std::set<std::string> seen;
    auto path = [&](std::string_view value) { return PathOfValue(value, folder); };
    while (std::getline(lines, line)) {
        ++number;
        std::string where = "line " + std::to_string(number) + ": ";
        // A byte-order mark, as some editors write, opens the first line.
        if (number == 1 && line.starts_with(ByteOrderMark))
            line.erase(0, ByteOrderMark.size());
        if (auto at = InvalidUtf8At(line))
            return R::Fail(where + "not valid UTF-8 (byte " + HexByte(line[*at]) +
                           "); save the project file as UTF-8 (it may be Windows-1252 or Latin-1)");
        std::string_view content = Trim(line);
        if (content.empty() || content.front() == '#')
            continue;
        size_t equals = content.find('=');
        if (equals == std::string_view::npos)
            return R::Fail(where + "expected \"key = value\"");
        std::string key(Trim(content.substr(0, equals)));
        std::string_view value = Trim(content.substr(equals + 1));
        if (!value.empty() && value.front() == '"') {
            // Quoted: taken as written between the quotes, blanks and '#' included.
            size_t close = value.find('"', 1);
            if (close == std::string_view::npos)
                return R::Fail(where + "the quote that opens the value of \"" + key +
                               "\" is not closed");
            if (close + 1 != value.size())
                return R::Fail(where + "text after the quoted value of \"" + key +
                               "\"; comments take a line of their own");
            value = value.substr(1, close - 1);
            if (value.empty())
                return R::Fail(where + "\"" + key + "\" has no value");
        } else if (size_t hash = value.find('#');
                   hash != std::string_view::npos && hash > 0 &&
                   (value[hash - 1] == ' ' || value[hash - 1] == '\t')) {
            return R::Fail(where + "\"" + key + "\" = \"" + std::string(value) +
                           "\": comments take a line of their own; to keep the '#', put the "
                           "value in double quotes");
        }
        const std::string previousKey = std::exchange(lastKey, key);
        if (key == "extension" || key == "caption") {
            const char* owner = key == "extension" ? "file" : "picture";
            if (previousKey != owner)
                return R::Fail(where + "\"" + key + "\" must follow a \"" + owner + "\" line");
            lastKey = owner;  // a second one for the same file is caught below
            std::optional<std::string>& slot = key == "extension"
                                                   ? project.files.back().extension
                                                   : project.pictures.back().caption;
            if (slot)
                return R::Fail(where + "\"" + key + "\" given twice for one " + owner);
            slot = std::string(value);
            continue;
        }
        if (value.empty())
            return R::Fail(where + "\"" + key + "\" has no value");
        if (key != "file" && key != "picture" && !seen.insert(key).second)
            return R::Fail(where + "\"" + key + "\" given twice");
        if (key == "name") {
            project.name = std::string(value);
        } else if (key == "output") {
            project.output = path(value);
        } else if (key == "stub") {
            project.stub = path(value);
        } else if (key == "first-number") {
            auto n = ParseNumber(value, FirstNumberRange);
            if (!n)
                return R::Fail(where + "first-number must be " + RangeText(FirstNumberRange));
            project.firstNumber = static_cast<uint16_t>(*n);
        } else if (key == "compression") {
            if (value != "auto" && value != "stored" && value != "compressed")
                return R::Fail(where + "compression must be auto, stored or compressed");
            project.compression = std::string(value);
        } else if (key == "level") {
            auto n = ParseNumber(value, LevelRange);
            if (!n)
                return R::Fail(where + "level must be " + RangeText(LevelRange));
            project.level = static_cast<int>(*n);
        } else if (key == "saver") {
            project.saver = path(value);
        } else if (key == "data") {
            project.data = path(value);
        } else if (key == "file") {
            project.files.push_back({path(value), std::nullopt});
        } else if (key == "picture") {
            project.pictures.push_back({path(value), std::nullopt});
        } else if (SlideShowChoices::IsKey(key)) {
            if (Status s = project.show.Set(key, value); !s)
                return R::Fail(where + key + " " + s.error);
        } else {
            return R::Fail(where + "unknown key \"" + key + "\"");
        }
    }
    if (project.IsSlideShow() && (project.data || !project.files.empty()))
        return R::Fail("a slide show (picture lines or show settings) takes no \"data\" or "
                       "\"file\" lines: its pictures take their place");
    if (!project.files.empty() && !project.data)
        return R::Fail("numbered files need a data file before them (\"data = ...\")");
    if (project.data && !project.saver)
        return R::Fail("a data file needs a saver file (\"saver = ...\")");
    return R::Ok(std::move(project));
}

Result<ProjectFile> ReadProjectFile(const std::filesystem::path& path) {
    // Read as every input is: a folder or a device is refused, and a
    // failure says its cause.
    auto file = MappedFile::Open(path);
    if (!file)
        return Fail(ProjectFileFault::Unreadable, file.error);
    const std::span<const uint8_t> bytes = file->Bytes();
    std::string text(bytes.begin(), bytes.end());
    if (file->WasCut())
        return Fail(ProjectFileFault::Unreadable,
                    Utf8Path(path) + ": was cut short while it was being read");
    auto project = ParseProjectFile(text, path.parent_path());
    if (!project)
        return Fail(ProjectFileFault::Invalid, Utf8Path(path) + ": " + project.error);
    return project;
}

Result<std::string> WriteProjectFile(const ProjectFile& project, const std::filesystem::path& folder) {
    std::string text = "# veltrane pack project\n";
    std::string problem;
    auto line = [&](std::string_view key, std::string_view value) {
        const bool quoted = Trim(value).size() != value.size() || value.starts_with('"') ||
                            value.find(" #") != std::string_view::npos ||
                            value.find("\t#") != std::string_view::npos;
        const char* fault = value.empty() ? "is empty"
                            : value.find_first_of("\r\n") != std::string_view::npos
                                ? "holds a line break"
                            : quoted && value.find('"') != std::string_view::npos
                                ? "needs quotes for its blanks or '#' and holds a '\"'"
                                : nullptr;
        if (fault && problem.empty())
            problem = std::string(key) + " \"" + std::string(value) + "\" " + fault;
        text += std::string(key) + " = " + (quoted ? "\"" : "") + std::string(value) +
                (quoted ? "\"" : "") + "\n";
    };
    auto pathLine = [&](std::string_view key, const std::filesystem::path& path) {
        std::filesystem::path relative = path.lexically_relative(folder);
        const bool inside = !relative.empty() && *relative.begin() != "..";
        std::string value = Utf8Path(inside ? relative : path);
        if (std::filesystem::path::preferred_separator != '/')
            std::replace(value.begin(), value.end(),
                         static_cast<char>(std::filesystem::path::preferred_separator), '/');
        else if (value.find('\\') != std::string::npos && problem.empty())
            problem = std::string(key) + " \"" + value + "\": a '\\' in a name reads back as a "
                      "folder separator";
        line(key, value);
    };
    if (project.name)
        line("name", *project.name);
    if (project.output)
        pathLine("output", *project.output);
    if (project.stub)
        pathLine("stub", *project.stub);
    if (project.firstNumber)
        line("first-number", std::to_string(*project.firstNumber));
    if (project.compression)
        line("compression", *project.compression);
    if (project.level)
        line("level", std::to_string(*project.level));
    if (project.saver)
        pathLine("saver", *project.saver);
    if (project.data)
        pathLine("data", *project.data);
    for (const ProjectFile::NumberedFile& file : project.files) {
        pathLine("file", file.path);
        if (file.extension)
            line("extension", *file.extension);
    }
    for (const char* key : SlideShowChoices::Keys)
        if (auto value = project.show.Text(key))
            line(key, *value);
    for (const ProjectFile::Picture& picture : project.pictures) {
        pathLine("picture", picture.path);
        if (picture.caption)
            line("caption", *picture.caption);
    }
    if (!problem.empty())
        return Fail("cannot be written to a project file: " + problem);
    // What the text reads back as is the project, or the project is no valid one.
    auto back = ParseProjectFile(text, folder);
    if (!back)
        return Fail(back.error);
    if (!(*back == project))
        return Fail("cannot be written to a project file as it is (a value out of range?)");
    return Result<std::string>::Ok(std::move(text));
}

}  // namespace veltrane
