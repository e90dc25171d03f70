// The JSON of list --json, test --json and pack --json.
#include "tool/cli/installer_json.h"

#include <algorithm>
#include <cstdio>

#include "tool/cli/entry_walk.h"
#include "tool/cli/slideshow_view.h"
#include "tool/hostos/file_names.h"
#include "tool/package/sha256.h"
#include "tool/package/target_names.h"
#include "tool/package/windows1252.h"

namespace veltrane {
namespace {

bool firstInstaller = true;

std::string Nullable(const std::optional<std::string>& text) {
    return text ? JsonString(*text) : "null";
}

void Separate() {
    std::printf("%s\n    ", firstInstaller ? "" : ",");
    firstInstaller = false;
}

}  // namespace

void BeginJsonDocument(const char* command) {
    firstInstaller = true;
    std::printf("{\n  \"schemaVersion\": %d,\n  \"command\": \"%s\",\n  \"installers\": [", JsonSchemaVersion,
                command);
}

void EndJsonDocument() {
    std::printf("%s]\n}\n", firstInstaller ? "" : "\n  ");
    FlushStandardOutput();
}

const char* RoleWord(uint32_t index) {
    switch (RoleOfEntry(index)) {
        case EntryRole::Saver:
            return "saver";
        case EntryRole::DataFile:
            return "data";
        default:
            return "numbered";
    }
}

const char* JsonKind(FileKind kind) {
    switch (kind) {
        case FileKind::BareStub:
            return "bareStub";
        case FileKind::NotInstaller:
            return "notInstaller";
        case FileKind::Unreadable:
            return "unreadable";
        case FileKind::Installer:
            break;
    }
    return "installer";
}

void PrintUnopenedJson(const std::string& path, const char* kind, const std::string& problem) {
    Separate();
    std::printf(
        "{\n      \"path\": %s,\n      \"fileName\": %s,\n      \"kind\": \"%s\",\n"
        "      \"displayName\": null,\n      \"firstFileNumber\": null,\n      \"payloadOffset\": null,\n"
        "      \"checksum\": null,\n      \"installedSize\": null,\n      \"slideshow\": null,\n"
        "      \"entries\": [],\n      \"intact\": false,\n      \"problems\": [%s]\n    }",
        JsonString(path).c_str(),
        JsonString(Utf8Path(PathFromUtf8(path).filename())).c_str(), kind,
        JsonString(problem).c_str());
    FlushStandardOutput();
}

InstallerJson::InstallerJson(const InstallerView& view, bool withSize)
    : view_(view), withSize_(withSize) {}

void InstallerJson::Begin() {
    const InstallerCatalogue& c = view_.catalogue;
    Separate();
    std::printf("{\n      \"path\": %s,\n      \"fileName\": %s,\n      \"kind\": \"installer\",\n",
                JsonString(view_.path).c_str(), JsonString(view_.fileName).c_str());
    if (withSize_)
        std::printf("      \"size\": %u,\n", view_.file.Size());
    std::printf("      \"displayName\": %s,\n", JsonString(Windows1252ToUtf8(c.DisplayName())).c_str());
    std::printf("      \"firstFileNumber\": %u,\n", static_cast<unsigned>(c.header.firstFileNumber));
    std::printf("      \"payloadOffset\": %u,\n", c.payloadOffset);
    if (view_.checksum.state == ChecksumState::Unknown)
        std::printf("      \"checksum\": null,\n");
    else
        std::printf("      \"checksum\": {\"state\": \"%s\", \"stored\": %u, \"computed\": %u},\n",
                    ChecksumStateName(view_.checksum.state), view_.checksum.stored,
                    view_.checksum.computed);
    if (c.status == CatalogueOk)
        std::printf("      \"installedSize\": %u,\n", c.summary.totalInstalledSize);
    else
        std::printf("      \"installedSize\": null,\n");
    auto show = SlideShowOf(view_);
    std::printf("      \"slideshow\": %s,\n", show ? SlideShowJson(*show).c_str() : "null");
    std::printf("      \"entries\": [");
    firstEntry_ = true;
}

void InstallerJson::Entry(const CatalogueEntry& e, const std::optional<std::string>& sha256,
                          const std::optional<std::string>& problem) {
    const PayloadEntry& r = e.record;
    const bool sound = e.fault == CatalogueOk;
    const uint32_t installed = InstalledSize(&r);
    char ratio[32] = "null";
    if (sound && installed != 0)
        std::snprintf(ratio, sizeof ratio, "%.4f", static_cast<double>(r.storedLength) / installed);
    const std::string path = EntryPath(view_, e);
    std::printf(
        "%s\n        {\"index\": %u, \"role\": \"%s\", \"path\": %s, \"name\": %s, "
        "\"method\": \"%s\", \"extension\": %s, \"offset\": %u, \"storedSize\": %u, "
        "\"installedSize\": %s, \"ratio\": %s, \"sha256\": %s, \"intact\": %s, \"problem\": %s}",
        firstEntry_ ? "" : ",", e.index, RoleWord(e.index), JsonString(path).c_str(),
        JsonString(path.substr(path.rfind('/') + 1)).c_str(),
        IsCompressed(&r) ? "compressed" : "stored",
        JsonString(Windows1252ToUtf8(ExtensionText(r))).c_str(), r.dataOffset, r.storedLength,
        sound ? std::to_string(installed).c_str() : "null", ratio, Nullable(sha256).c_str(),
        problem ? "false" : "true", Nullable(problem).c_str());
    firstEntry_ = false;
}

void InstallerJson::End(const std::vector<std::string>& problems) {
    std::printf("%s],\n      \"intact\": %s,\n      \"problems\": [", firstEntry_ ? "" : "\n      ",
                problems.empty() ? "true" : "false");
    for (size_t i = 0; i < problems.size(); ++i)
        std::printf("%s%s", i == 0 ? "" : ", ", JsonString(problems[i]).c_str());
    std::printf("]\n    }");
    FlushStandardOutput();
}

int WalkAsJson(const InstallerView& view, const SelectedEntries& chosen, Progress& progress,
               const char* verb, bool withSize) {
    const InstallerCatalogue& c = view.catalogue;
    std::vector<std::string> problems;
    for (const std::string& problem : {ChecksumProblem(view), CatalogueProblem(view)})
        if (!problem.empty()) {
            PrintError(view.path + ": " + problem);
            problems.push_back(problem);
        }
    InstallerJson json(view, withSize);
    json.Begin();
    // Entries the walk passes by (unsound records, or all after the file
    // was found cut short) are printed when the walk is past them.
    uint32_t next = 0;
    auto printPassed = [&](size_t upTo) {
        for (; next < upTo; ++next) {
            const CatalogueEntry e = c.entries[next];
            if (e.fault != CatalogueOk && e.index != c.summary.faultIndex && next <= chosen.last)
                problems.push_back(EntryLabel(view, e) + ": " + CatalogueStatusText(e.fault));
            if (chosen.Has(next))
                json.Entry(e, std::nullopt,
                           e.fault != CatalogueOk ? CatalogueStatusText(e.fault) : CutShortProblem);
        }
    };
    // The entry's own problem is said without its label, which the object shows.
    auto withoutLabel = [&](const CatalogueEntry& e, const std::string& message) {
        std::string label = EntryLabel(view, e) + ": ";
        return message.compare(0, label.size(), label) == 0 ? message.substr(label.size()) : message;
    };
    int faults = 0;
    if (chosen.count != 0)
      faults = WalkEntries(
        view, progress, verb, "", "",
        [&](const CatalogueEntry& e, const ExpandInto& expand) {
            printPassed(e.index);
            Sha256 hash;
            std::optional<Fault> fault = expand([&](const uint8_t* data, int32_t count) {
                hash.Update(data, static_cast<size_t>(count));
                return true;
            });
            std::optional<std::string> problem;
            if (fault)
                problem = withoutLabel(e, fault->message);
            else if (e.overlaps != NoEntry)
                problem = withoutLabel(e, OverlapProblem(view, e));
            if (problem)
                problems.push_back(fault ? fault->message : OverlapProblem(view, e));
            if (chosen.Has(e.index))
                json.Entry(e, fault ? std::nullopt : std::optional(hash.FinishHex()), problem);
            next = e.index + 1;
            return fault;
        },
        chosen.last);
    if (view.file.WasCut() &&
        std::find(problems.begin(), problems.end(), CutShortProblem) == problems.end())
        problems.push_back(CutShortProblem);
    printPassed(c.entries.size());
    json.End(problems);
    return faults + static_cast<int>(problems.size());
}

int PrintInstallerJson(const std::string& path, bool withSize) {
    int exitCode = ExitOk;
    FileKind kind = FileKind::Installer;
    std::string problem;
    auto view = OpenGivenInstaller(path, true, &exitCode, &kind, &problem);
    if (!view) {
        PrintUnopenedJson(path, JsonKind(kind), problem);
        return exitCode;
    }
    EntrySelection all;
    bool allMatched = true;
    SelectedEntries chosen = SelectEntries(*view, all, &allMatched);
    Progress progress(false);
    return WalkAsJson(*view, chosen, progress, "reading", withSize) == 0 ? ExitOk : ExitDamaged;
}

}  // namespace veltrane
