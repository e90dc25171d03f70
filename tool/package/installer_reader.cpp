// Host-side reading of installers.
#include "tool/package/installer_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/decode/fast_decoder.h"
#include "core/payload/payload_locator.h"
#include "tool/pe/stub_check.h"

namespace veltrane {

std::string InstallerCatalogue::DisplayName() const {
    const char* name = reinterpret_cast<const char*>(header.saverName);
    return std::string(name, std::find(name, name + SaverNameSize, '\0'));
}

namespace {

// The record at `index`, which must lie inside the file.
PayloadEntry RecordAt(std::span<const uint8_t> file, uint32_t payloadOffset, uint32_t index) {
    PayloadEntry record{};
    DecodePayloadEntry(file.data() + CatalogueRecordOffset(payloadOffset, index), &record);
    return record;
}

// An entry's data area as [begin, end) when it is sound enough to have one.
struct Area {
    uint64_t begin = 0;
    uint64_t end = 0;
    uint32_t index = 0;
};

// Finds the entries whose data areas share bytes. One pass with constant
// memory settles the usual case, areas in file order; otherwise the areas are
// sorted by start, and each one that begins before the furthest end so far
// overlaps the entry that reaches there (which overlaps it in turn).
OverlapList FindOverlaps(const CatalogueEntries& entries) {
    OverlapList overlaps;
    bool inOrder = true;
    uint64_t lastEnd = 0;
    for (const CatalogueEntry& e : entries) {
        if (e.fault != CatalogueOk)
            continue;
        if (e.record.dataOffset < lastEnd) {
            inOrder = false;
            break;
        }
        lastEnd = uint64_t{e.record.dataOffset} + e.record.storedLength;
    }
    if (inOrder)
        return overlaps;

    std::vector<std::pair<uint32_t, uint32_t>> starts;  // (dataOffset, index)
    for (const CatalogueEntry& e : entries)
        if (e.fault == CatalogueOk)
            starts.emplace_back(e.record.dataOffset, e.index);
    std::sort(starts.begin(), starts.end());
    uint64_t furthest = 0;
    uint32_t reacher = NoEntry;
    bool reacherListed = false;
    for (const auto& [start, index] : starts) {
        const uint64_t end = start + uint64_t{entries[index].record.storedLength};
        bool overlapsHere = false;
        if (reacher != NoEntry && start < furthest) {
            overlaps.emplace_back(index, reacher);
            if (!reacherListed)
                overlaps.emplace_back(reacher, index);
            reacherListed = true;
            overlapsHere = true;
        }
        if (reacher == NoEntry || end > furthest) {
            furthest = end;
            reacher = index;
            reacherListed = overlapsHere;
        }
    }
    std::vector<std::pair<uint32_t, uint32_t>>().swap(starts);
    std::sort(overlaps.begin(), overlaps.end());
    overlaps.erase(std::unique(overlaps.begin(), overlaps.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   overlaps.end());
    overlaps.shrink_to_fit();
    return overlaps;
}

}  // namespace

CatalogueEntry CatalogueEntries::operator[](size_t index) const {
    if (!held_.empty())
        return held_[index];
    CatalogueEntry entry;
    entry.index = static_cast<uint32_t>(index);
    entry.record = RecordAt(file_, payloadOffset_, entry.index);
    entry.fault = CheckPayloadEntry(&entry.record, entry.index, static_cast<uint32_t>(file_.size()));
    if (overlaps_) {
        auto found = std::lower_bound(overlaps_->begin(), overlaps_->end(),
                                      std::pair<uint32_t, uint32_t>(entry.index, 0));
        if (found != overlaps_->end() && found->first == entry.index)
            entry.overlaps = found->second;
    }
    return entry;
}

Result<FileKind> IdentifyFile(const MappedFile& file) {
    Result<uint32_t> stub = CheckStub(file.Bytes());
    if (stub.KindAs<StubRequirement>() == StubRequirement::PeImage) {
        // A writer need not fill the resource section's last file-alignment
        // block behind a short payload; the loader of a stub does not care
        // either. Checked as if padded, when only such a block is missing.
        constexpr size_t MaxPadding = 64 * 1024;
        const std::span<const uint8_t> bytes = file.Bytes();
        // The end of the section table's last raw data block.
        auto le = [&](uint64_t at, int count) -> std::optional<uint32_t> {
            if (at + static_cast<uint64_t>(count) > bytes.size())
                return std::nullopt;
            uint32_t v = 0;
            for (int i = count - 1; i >= 0; --i) v = v << 8 | bytes[at + static_cast<uint64_t>(i)];
            return v;
        };
        auto peOffset = le(60, 4);
        auto sections = peOffset ? le(*peOffset + 6, 2) : std::nullopt;
        auto optionalSize = peOffset ? le(*peOffset + 20, 2) : std::nullopt;
        if (sections && optionalSize) {
            const uint64_t table = uint64_t{*peOffset} + 24 + *optionalSize;
            uint64_t end = 0;
            for (uint32_t i = 0; i < *sections; ++i) {
                auto size = le(table + 40 * i + 16, 4), at = le(table + 40 * i + 20, 4);
                if (size && at)
                    end = std::max<uint64_t>(end, uint64_t{*at} + *size);
            }
            if (end > bytes.size() && end - bytes.size() <= MaxPadding) {
                std::vector<uint8_t> padded(bytes.begin(), bytes.end());
                padded.resize(end, 0);
                Result<uint32_t> again = CheckStub(padded);
                if (again.KindAs<StubRequirement>() != StubRequirement::PeImage)
                    stub = again;
            }
        }
    }
    // A signed installer carries its certificate table behind the resource
    // section; everything up to the marker holds all the same.
    const StubRequirement failed = stub.KindAs<StubRequirement>();
    if (!stub && failed != StubRequirement::ResourceSectionLast) {
        return Fail(failed == StubRequirement::PeImage
                        ? stub.error
                        : "its first resource is not the installer's marker (LASTRES, "
                          "1000, 1033) as the last data of its resource section: " +
                              stub.error);
    }
    uint32_t payloadOffset = stub ? *stub : 0;
    if (!stub) {
        FileReader reader = file.Reader();
        if (LocatePayload(&reader, &payloadOffset) != LocateOk)
            return Fail("the installer's own search finds no marker");
    }
    // A stub's marker holds 4 placeholder bytes, then at most its padding.
    constexpr size_t MarkerDataSize = 4;
    std::span<const uint8_t> payload =
        file.Bytes().subspan(std::min<size_t>(size_t{payloadOffset} + MarkerDataSize, file.Size()));
    return Result<FileKind>::Ok(
        std::all_of(payload.begin(), payload.end(), [](uint8_t b) { return b == 0; })
            ? FileKind::BareStub
            : FileKind::Installer);
}

Result<InstallerCatalogue> ReadInstallerCatalogue(const MappedFile& file) {
    FileReader reader = file.Reader();
    InstallerCatalogue catalogue;
    LocateStatus located = LocatePayload(&reader, &catalogue.payloadOffset);
    if (located != LocateOk)
        return Fail(std::string("no payload: ") + LocateStatusText(located));
    CatalogueStatus status = ReadPayloadHeader(&reader, catalogue.payloadOffset, &catalogue.header);
    if (status != CatalogueOk)
        return Fail(std::string("no payload: ") + CatalogueStatusText(status));
    catalogue.status = ValidateCatalogue(&reader, catalogue.payloadOffset, &catalogue.summary);

    // Counts the records before the terminator or the end of the file; each
    // is judged on its own when asked for, so that intact entries stay usable
    // behind a damaged one.
    CatalogueEntries& entries = catalogue.entries;
    entries.file_ = file.Bytes();
    entries.payloadOffset_ = catalogue.payloadOffset;
    for (uint32_t index = 0;; ++index) {
        if (CatalogueRecordOffset(catalogue.payloadOffset, index) + PayloadEntrySize >
            file.Size())
            break;
        PayloadEntry record = RecordAt(entries.file_, catalogue.payloadOffset, index);
        if (IsTerminator(&record))
            break;
        entries.count_ = index + 1;
    }
    auto overlaps = FindOverlaps(entries);
    catalogue.overlappingEntries = static_cast<uint32_t>(overlaps.size());
    if (!overlaps.empty())
        entries.overlaps_ = std::make_shared<const OverlapList>(std::move(overlaps));
    return Result<InstallerCatalogue>::Ok(std::move(catalogue));
}

namespace {

std::string UsedUp(const PayloadEntry& record) {
    return "compressed stream is used up before its expanded length of " +
           std::to_string(record.expandedLength) + " bytes is reached";
}

// The message of a sink that refused bytes; the caller knows why.
const char SinkRefused[] = "the output refused the entry's bytes";

}  // namespace

EntryExpander::EntryExpander() : state_(new FastDecoderState) {
    ResetFastDecoder(*state_);
}

EntryExpander::~EntryExpander() = default;

Status EntryExpander::Expand(const MappedFile& file, const PayloadEntry& record,
                             const ByteSink& sink) {
    std::span<const uint8_t> bytes = file.Bytes();
    if (static_cast<uint64_t>(record.dataOffset) + record.storedLength > bytes.size())
        return Fail(ExpandOutcome::Damaged, "data lies outside the file");
    const uint8_t* data = bytes.data() + record.dataOffset;

    if (!IsCompressed(&record)) {
        // Copied through a buffer rather than handed on in place: a file cut
        // short underneath then faults here, where the mapping's guard turns
        // it into zeros and WasCut(), and not inside a system call that
        // would merely fail with "Bad address".
        constexpr uint32_t Chunk = 1u << 16;
        copy_.resize(Chunk);
        for (uint32_t done = 0; done < record.storedLength;) {
            uint32_t n = std::min(Chunk, record.storedLength - done);
            std::memcpy(copy_.data(), data + done, n);
            if (sink.write(sink.context, copy_.data(), static_cast<int32_t>(n)) !=
                static_cast<int32_t>(n))
                return Fail(ExpandOutcome::SinkFailed, SinkRefused);
            done += n;
        }
        return Status::Ok();
    }

    if (record.expandedLength >= PayloadSizeLimit)
        return Fail(ExpandOutcome::Damaged, "expanded length is 2^31 or more");
    // Every symbol takes at least 1 bit and a copy of at most 30 bytes takes
    // at least 10 (a 1-bit symbol and a 9-bit distance), so each stored bit
    // yields at most 3 bytes. A longer expandedLength can only be reached by
    // decoding on from zero bits, as the installer would, possibly for 2 GiB;
    // such an entry is damaged and not decoded at all.
    if (uint64_t{record.expandedLength} > 24 * uint64_t{record.storedLength} + MaxCopyLength)
        return Fail(ExpandOutcome::Damaged, UsedUp(record));
    ExpandResult expanded =
        FastExpandStream(*state_, data, record.storedLength, sink, record.expandedLength);
    switch (expanded.status) {
        case ExpandOk:
            return Status::Ok();
        case ExpandWriteFailed:
            return Fail(ExpandOutcome::SinkFailed, SinkRefused);
        case ExpandTruncated:
        case ExpandReadFailed:
            return Fail(ExpandOutcome::Damaged, "compressed data cannot be read");
        case ExpandUsedUp:
            return Fail(ExpandOutcome::Damaged, UsedUp(record));
        case ExpandPastEnd:
            return Fail(ExpandOutcome::Damaged,
                        "compressed stream runs past its expanded length of " +
                            std::to_string(record.expandedLength) + " bytes");
        case ExpandBytesLeft:
            return Fail(ExpandOutcome::Damaged, "compressed stream ends before its " +
                                                    std::to_string(record.storedLength) +
                                                    " stored bytes do");
    }
    return Fail(ExpandOutcome::Damaged, "compressed data cannot be read");
}

}  // namespace veltrane
