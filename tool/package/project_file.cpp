// Parsing of project files.
#include "tool/package/project_file.h"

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

}  // namespace

Result<ProjectFile> ParseProjectFile(const std::string& text, const std::filesystem::path& folder) {
    using R = Result<ProjectFile>;
    ProjectFile project;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool lastWasFile = false;
    std::set<std::string> seen;
    auto path = [&](std::string_view value) { return folder / PathFromUtf8(value); };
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
        bool isFile = false;
        if (key == "extension") {
            if (!lastWasFile)
                return R::Fail(where + "\"extension\" must follow a \"file\" line");
            if (project.files.back().extension)
                return R::Fail(where + "\"extension\" given twice for one file");
            project.files.back().extension = std::string(value);
            continue;
        }
        if (value.empty())
            return R::Fail(where + "\"" + key + "\" has no value");
        if (key != "file" && !seen.insert(key).second)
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
            isFile = true;
        } else {
            return R::Fail(where + "unknown key \"" + key + "\"");
        }
        lastWasFile = isFile;
    }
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

}  // namespace veltrane
