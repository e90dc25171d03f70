// The extraction plan.
#include "tool/package/extraction_plan.h"

#include "tool/hostos/folder.h"
#include "tool/package/target_names.h"

namespace veltrane {

ExtractionPlan PlanExtraction(std::string_view modulePath, const InstallerCatalogue& catalogue) {
    ExtractionPlan plan;
    plan.folderBase = FolderBase(modulePath);
    plan.entries.modulePath_ = modulePath;
    plan.entries.folderBase_ = plan.folderBase;
    plan.entries.catalogue_ = catalogue;
    if (catalogue.entries.size() > 1)
        plan.folderProblem = WindowsNameProblem(plan.folderBase);
    return plan;
}

PlannedEntry PlannedEntries::operator[](size_t index) const {
    const CatalogueEntry e = catalogue_.entries[index];
    PlannedEntry p;
    p.index = e.index;
    p.inDataFolder = e.index != 0;
    p.name = EntryFileName(modulePath_, e.index, catalogue_.header.firstFileNumber, e.record);
    p.relativePath = p.inDataFolder ? folderBase_ + "/" + p.name : p.name;
    p.intact = e.fault == CatalogueOk;
    if (p.intact) {
        p.replacedBy = ReplacedBy(p);
        p.windowsProblem = WindowsNameProblem(p.name);
    }
    return p;
}

std::optional<uint32_t> PlannedEntries::ReplacedBy(const PlannedEntry& entry) const {
    if (!entry.inDataFolder)
        return std::nullopt;  // the saver is alone in its folder
    return NumberedNamed(CaseKey(entry.name), entry.index);
}

std::optional<uint32_t> PlannedEntries::NumberedNamed(const std::string& key,
                                                      uint32_t after) const {
    // A numbered file is FILE, its number (at least 4 digits, more only
    // without a leading 0) and its extension.
    if (!key.starts_with("file"))
        return std::nullopt;
    size_t digitsEnd = 4;
    while (digitsEnd < key.size() && key[digitsEnd] >= '0' && key[digitsEnd] <= '9') ++digitsEnd;
    const uint16_t first = catalogue_.header.firstFileNumber;
    uint64_t number = 0;
    for (size_t at = 4; at < digitsEnd && at < 4 + 10; ++at) {
        number = number * 10 + static_cast<uint64_t>(key[at] - '0');
        const size_t digits = at - 3;
        if (digits < 4 || (digits > 4 && key[4] == '0'))
            continue;
        // Number n belongs to entry n - first + 2.
        const int64_t index = static_cast<int64_t>(number) + 2 - first;
        if (index <= static_cast<int64_t>(after) ||
            index >= static_cast<int64_t>(catalogue_.entries.size()))
            continue;
        const CatalogueEntry other = catalogue_.entries[static_cast<size_t>(index)];
        if (other.fault == CatalogueOk &&
            CaseKey(EntryFileName(modulePath_, other.index, first, other.record)) == key)
            return other.index;  // the shortest reading is the nearest entry
    }
    return std::nullopt;
}

bool PlannedEntries::NameTaken(bool inDataFolder, std::string_view name, uint32_t index) const {
    const std::string key = CaseKey(name);
    // The saver's folder holds entry 0 alone; the data folder the data file
    // (entry 1) and the numbered files after it.
    const uint32_t single = inDataFolder ? 1 : 0;
    if (single != index && single < size()) {
        const PlannedEntry p = (*this)[single];
        if (p.intact && CaseKey(p.name) == key)
            return true;
    }
    if (!inDataFolder)
        return false;
    std::optional<uint32_t> found = NumberedNamed(key, 1);
    return found && (*found != index || NumberedNamed(key, *found).has_value());
}

std::string RenamedFileName(std::string_view name, unsigned n) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        dot = name.size();
    return std::string(name.substr(0, dot)) + "_" + std::to_string(n) +
           std::string(name.substr(dot));
}

std::optional<WindowsNameFault> CheckWindowsName(std::string_view name) {
    if (name.empty())
        return WindowsNameFault{"empty", {}};
    if (name == "." || name == "..")
        return WindowsNameFault{"dots", {}};
    if (name.back() == '.' || name.back() == ' ')
        return WindowsNameFault{"trailingDotOrSpace", {}};
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20)
            return WindowsNameFault{"control", {}};
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            return WindowsNameFault{"character", std::string(1, c)};
    }
    // Device names are reserved whatever extension follows them.
    if (std::string device = WindowsDeviceName(name); !device.empty())
        return WindowsNameFault{"reserved", device};
    return std::nullopt;
}

std::string WindowsNameFaultText(const WindowsNameFault& fault) {
    if (fault.code == "empty")
        return "an empty name";
    if (fault.code == "dots")
        return "a name of dots only";
    if (fault.code == "trailingDotOrSpace")
        return "a name ending in a dot or a space";
    if (fault.code == "control")
        return "a control character";
    if (fault.code == "character")
        return "the character '" + fault.detail + "', which Windows does not allow in names";
    return "the reserved device name " + fault.detail;
}

std::optional<std::string> WindowsNameProblem(std::string_view name) {
    if (auto fault = CheckWindowsName(name))
        return WindowsNameFaultText(*fault);
    return std::nullopt;
}

std::string CaseKey(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace veltrane
