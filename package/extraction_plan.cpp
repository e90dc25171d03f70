// The extraction plan.
#include "package/extraction_plan.h"

#include <map>

#include "package/target_names.h"

namespace veltrane {

ExtractionPlan PlanExtraction(std::string_view modulePath, const InstallerCatalogue& catalogue) {
    ExtractionPlan plan;
    plan.folderBase = FolderBase(modulePath);
    const uint16_t first = catalogue.header.firstFileNumber;
    // Case key of each name taken so far -> the entry that holds it.
    std::map<std::string, size_t> byKey;
    for (const CatalogueEntry& e : catalogue.entries) {
        PlannedEntry p;
        p.index = e.index;
        p.inDataFolder = e.index != 0;
        p.name = EntryFileName(modulePath, e.index, first, e.record);
        p.relativePath = p.inDataFolder ? plan.folderBase + "/" + p.name : p.name;
        p.intact = e.fault == CatalogueOk;
        if (p.intact) {
            std::string key = CaseKey(p.relativePath);
            if (auto found = byKey.find(key); found != byKey.end())
                plan.entries[found->second].replacedBy = e.index;
            byKey[key] = plan.entries.size();
            p.windowsProblem = WindowsNameProblem(p.name);
        }
        plan.entries.push_back(std::move(p));
    }
    if (catalogue.entries.size() > 1)
        plan.folderProblem = WindowsNameProblem(plan.folderBase);
    return plan;
}

std::optional<std::string> WindowsNameProblem(std::string_view name) {
    if (name.empty())
        return "an empty name";
    if (name == "." || name == "..")
        return "a name of dots only";
    if (name.back() == '.' || name.back() == ' ')
        return "a name ending in a dot or a space";
    // Device names are reserved whatever extension follows them.
    std::string stem = UpperAscii(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* device : devices)
        if (stem == device)
            return "the reserved device name " + stem;
    if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
        stem[3] >= '1' && stem[3] <= '9')
        return "the reserved device name " + stem;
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
