// The walk over an installer's entries.
#include "tool/cli/entry_walk.h"

namespace veltrane {

int WalkEntries(const InstallerView& view, Progress& progress, const char* verb,
                const char* unsoundSuffix, const char* overlapSuffix, const EntryAction& action,
                uint32_t lastEntry, const std::vector<bool>* selected) {
    const InstallerCatalogue& catalogue = view.catalogue;
    uint64_t total = 0;
    for (const CatalogueEntry& e : catalogue.entries) {
        if (e.index > lastEntry)
            break;
        total += e.fault == CatalogueOk ? InstalledSize(&e.record) : 0;
    }
    auto report = [&](const Fault& fault) {
        progress.Clear();
        PrintError(fault.kind == FaultKind::Output ? fault.message
                                                   : view.path + ": " + fault.message);
    };

    EntryExpander expander;
    int faults = 0;
    bool cutReported = view.cutReported;
    uint64_t done = 0;
    for (const CatalogueEntry& e : catalogue.entries) {
        if (e.index > lastEntry)
            break;
        if (e.fault != CatalogueOk) {
            // The catalogue's problem already names its first faulty record.
            if (e.index != catalogue.summary.faultIndex || catalogue.status != e.fault)
                report({FaultKind::Entry,
                        EntryLabel(view, e) + ": " + CatalogueStatusText(e.fault) + unsoundSuffix});
            ++faults;
            continue;
        }
        if (e.overlaps != NoEntry) {
            report({FaultKind::Entry, OverlapProblem(view, e) + overlapSuffix});
            ++faults;
        }
        const std::string what = std::string(verb) + " " + EntryPath(view, e);
        const uint64_t start = done;
        progress.Update(what, done, total);
        done += InstalledSize(&e.record);

        auto expand = [&](const ByteConsumer& consume) -> std::optional<Fault> {
            uint64_t expanded = 0;
            auto sink = [&](const uint8_t* data, int32_t count) {
                expanded += static_cast<uint64_t>(count);
                progress.Update(what, start + expanded, total);
                return consume(data, count);
            };
            Status result = expander.Expand(view.file, e.record, MakeSink(sink));
            if (view.file.WasCut())
                return Fault{FaultKind::Installer, CutShortProblem};
            switch (result.KindAs<ExpandOutcome>()) {
                case ExpandOutcome::Ok:
                    return std::nullopt;
                case ExpandOutcome::Damaged:
                    return Fault{FaultKind::Entry, EntryLabel(view, e) + ": " + result.error};
                case ExpandOutcome::SinkFailed:
                    return Fault{FaultKind::Output, {}};
            }
            return std::nullopt;
        };
        std::optional<Fault> fault = action(e, expand);
        if (!fault)
            continue;
        if (fault->kind == FaultKind::Entry && selected &&
            !(e.index < selected->size() && (*selected)[e.index]))
            fault->message +=
                " (not selected, but expanded on the way to the selected entries after it: "
                "the installer's decoder goes on from each entry into the next)";
        if (fault->kind != FaultKind::Installer || !cutReported)
            report(*fault);
        ++faults;
        if (fault->kind == FaultKind::Installer) {
            cutReported = true;
            break;
        }
    }
    progress.Clear();
    if (view.file.WasCut() && !cutReported) {
        report({FaultKind::Installer, CutShortProblem});
        ++faults;
    }
    return faults;
}

}  // namespace veltrane
