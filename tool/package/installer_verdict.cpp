// The reader's verdict on a file.
#include "tool/package/installer_verdict.h"

#include <cstdio>

#include "core/payload/payload_locator.h"

namespace veltrane {
namespace {

std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

const char* LocateFaultCode(LocateStatus status) {
    switch (status) {
        case LocateOk:
            return "";
        case LocateNotPe:
            return "notPe";
        case LocateNoResourceSection:
            return "noResourceSection";
        case LocateEmptyDirectory:
            return "emptyResourceDirectory";
        case LocateOutsideFile:
            return "resourceOutsideFile";
        case LocateReadFailed:
            return "readFailed";
    }
    return "";
}

// Why a file that is no installer is none, in the words of its first bytes.
const char* NotInstallerReason(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z')
        return "noMz";
    if (!MachineOf(bytes))
        return "notPe";
    return "otherProgram";
}

Diagnostic Finding(std::string code, Severity severity, int index = -1,
                   std::vector<std::pair<std::string, std::string>> params = {}) {
    return {std::move(code), severity, index >= 0 ? Subject::Input : Subject::Request, index,
            std::move(params)};
}

}  // namespace

const char* CatalogueFaultCode(CatalogueStatus status) {
    switch (status) {
        case CatalogueOk:
            return "";
        case CatalogueHeaderOutsideFile:
            return "headerOutsideFile";
        case CatalogueNoTerminator:
            return "noTerminator";
        case CatalogueDataOutsideFile:
            return "dataOutsideFile";
        case CatalogueOffsetTooLarge:
            return "offsetTooLarge";
        case CatalogueExpandedTooLarge:
            return "expandedTooLarge";
        case CatalogueTotalTooLarge:
            return "totalTooLarge";
        case CatalogueBadExtension:
            return "badExtension";
        case CatalogueReadFailed:
            return "readFailed";
    }
    return "";
}

bool InstallerVerdict::Trustworthy() const {
    for (const Diagnostic& d : diagnostics)
        if (d.code == "checksumMismatch" || d.code == "cut")
            return false;
    return kind == FileKind::Installer && catalogue.has_value();
}

InstallerVerdict JudgeInstaller(const MappedFile& file) {
    InstallerVerdict v;
    Result<FileKind> identity = IdentifyFile(file);
    v.kind = identity ? *identity : FileKind::NotInstaller;
    if (!identity) {
        v.verdict = "notInstaller";
        v.diagnostics.push_back(Finding("notInstaller", Severity::Fatal, -1,
                                        {{"reason", NotInstallerReason(file.Bytes())},
                                         {"detail", identity.error}}));
        return v;
    }
    if (*identity == FileKind::BareStub) {
        v.verdict = "bareStub";
        v.diagnostics.push_back(Finding("bareStub", Severity::Fatal));
        return v;
    }
    // Even where the image's sections are damaged or cut off, the field is
    // checked as long as the headers before it are there.
    v.checksum = CheckFileChecksum(file.Bytes());
    auto catalogue = ReadInstallerCatalogue(file);
    if (!catalogue) {
        FileReader reader = file.Reader();
        uint32_t payloadOffset = 0;
        std::string fault = LocateFaultCode(LocatePayload(&reader, &payloadOffset));
        if (fault.empty()) {
            PayloadHeader header{};
            fault = CatalogueFaultCode(ReadPayloadHeader(&reader, payloadOffset, &header));
        }
        v.verdict = "damaged";
        v.diagnostics.push_back(
            Finding("noPayload", Severity::Fatal, -1, {{"fault", fault}, {"detail", catalogue.error}}));
        return v;
    }
    v.catalogue = std::move(*catalogue);
    const InstallerCatalogue& c = *v.catalogue;
    if (file.WasCut())
        v.diagnostics.push_back(Finding("cut", Severity::Error));
    if (v.checksum.state == ChecksumState::Mismatch)
        v.diagnostics.push_back(Finding("checksumMismatch", Severity::Error, -1,
                                        {{"stored", Hex32(v.checksum.stored)},
                                         {"computed", Hex32(v.checksum.computed)}}));
    if (c.status != CatalogueOk) {
        const uint32_t at = c.summary.faultIndex;
        const bool namesEntry = c.status != CatalogueNoTerminator &&
                                c.status != CatalogueTotalTooLarge &&
                                c.status != CatalogueHeaderOutsideFile &&
                                c.status != CatalogueReadFailed && at < c.entries.size();
        v.diagnostics.push_back(Finding("catalogueDamaged", Severity::Error,
                                        namesEntry ? static_cast<int>(at) : -1,
                                        {{"fault", CatalogueFaultCode(c.status)},
                                         {"count", std::to_string(at)}}));
    } else if (c.entries.empty()) {
        v.diagnostics.push_back(Finding("noEntries", Severity::Error));
    }
    if (c.overlappingEntries != 0)
        for (const CatalogueEntry& e : c.entries)
            if (e.overlaps != NoEntry) {
                v.diagnostics.push_back(
                    Finding("overlapping", Severity::Error, static_cast<int>(e.index),
                            {{"count", std::to_string(c.overlappingEntries)},
                             {"other", std::to_string(e.overlaps)}}));
                break;
            }
    bool changed = false;
    for (const Diagnostic& d : v.diagnostics) changed = changed || d.code == "checksumMismatch";
    v.verdict = changed ? "changed" : v.diagnostics.empty() ? "intact" : "damaged";
    return v;
}

std::optional<Diagnostic> TestEntry(const MappedFile& file, const CatalogueEntry& entry,
                                    EntryExpander& expander, const ByteSink& sink) {
    const int index = static_cast<int>(entry.index);
    if (entry.fault != CatalogueOk)
        return Finding("entryDamaged", Severity::Error, index,
                       {{"fault", CatalogueFaultCode(entry.fault)},
                        {"detail", CatalogueStatusText(entry.fault)}});
    if (entry.overlaps != NoEntry)
        return Finding("entryDamaged", Severity::Error, index,
                       {{"fault", "overlaps"}, {"other", std::to_string(entry.overlaps)}});
    Status result = expander.Expand(file, entry.record, sink);
    if (result)
        return std::nullopt;
    if (result.KindAs<ExpandOutcome>() == ExpandOutcome::SinkFailed)
        return Finding("sinkFailed", Severity::Error, index, {{"detail", result.error}});
    return Finding("entryDamaged", Severity::Error, index,
                   {{"fault", "data"}, {"detail", result.error}});
}

}  // namespace veltrane
