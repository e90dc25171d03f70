// Reading an installer on the host: its payload header and catalogue through
// the payload core, and the bytes of each entry through the installer's own
// decoder.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/decode/block_streams.h"
#include "tool/package/mapped_file.h"
#include "core/payload/catalogue.h"
#include "core/payload/payload_format.h"
#include "tool/support/index_iterator.h"
#include "tool/support/result.h"

struct FastDecoderState;

namespace veltrane {

struct InstallerCatalogue;
using OverlapList = std::vector<std::pair<uint32_t, uint32_t>>;

// No entry, where an entry index is asked for.
inline constexpr uint32_t NoEntry = UINT32_MAX;

struct CatalogueEntry {
    uint32_t index = 0;
    PayloadEntry record{};
    // CatalogueOk when the record is sound on its own (CheckPayloadEntry).
    CatalogueStatus fault = CatalogueOk;
    // Another entry whose data area shares bytes with this one's, or
    // NoEntry. A writer never makes such entries: they are damage, and
    // writing them out may multiply one area into many files.
    uint32_t overlaps = NoEntry;
};

// The records of a catalogue before its terminator (or, when the file ends
// first, those read up to there), read from the file as they are asked for,
// so that memory does not grow with their number. Valid while the
// MappedFile it was read from lives (moving that is fine).
class CatalogueEntries {
  public:
    using Iterator = IndexIterator<CatalogueEntries, CatalogueEntry>;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Appends an entry held in memory, for catalogues made by hand (tests);
    // one read from a file holds none.
    void push_back(const CatalogueEntry& entry) {
        held_.push_back(entry);
        count_ = static_cast<uint32_t>(held_.size());
    }
    // The entry at `index` (below size()), with its verdicts.
    CatalogueEntry operator[](size_t index) const;
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, count_}; }

  private:
    friend Result<InstallerCatalogue> ReadInstallerCatalogue(const MappedFile& file);
    std::span<const uint8_t> file_;
    uint32_t payloadOffset_ = 0;
    uint32_t count_ = 0;
    // (entry, an entry it overlaps) for the entries that overlap any, sorted;
    // none for a sound catalogue.
    std::shared_ptr<const OverlapList> overlaps_;
    std::vector<CatalogueEntry> held_;
};

struct InstallerCatalogue {
    uint32_t payloadOffset = 0;
    PayloadHeader header{};
    CatalogueEntries entries;
    // The whole walk's verdict (ValidateCatalogue): CatalogueOk or the first
    // fault in catalogue order.
    CatalogueStatus status = CatalogueOk;
    CatalogueSummary summary{};
    // The number of entries whose data areas overlap another's (see
    // CatalogueEntry::overlaps); 0 for a sound catalogue.
    uint32_t overlappingEntries = 0;

    // saverName up to its first zero byte, as Windows-1252 bytes.
    std::string DisplayName() const;
};

// What a file is to the reading commands.
enum class FileKind {
    Installer,     // a stub's marker with a payload behind it
    BareStub,      // a stub's marker with only zero bytes behind it
    NotInstaller,  // anything else
    Unreadable,    // could not be opened or read, so nothing is known of it
};

// Tells installers from other files: an installer's first resource is the
// marker (LASTRES, 1000, 1033), whose data is the last data of the resource
// section (CheckStub; a signature appended behind the section is
// allowed), and its payload holds more than zero bytes behind the marker's
// 4 placeholder bytes. The payload's soundness is for ReadInstallerCatalogue to judge.
// The value is Installer or BareStub; a file that is neither (NotInstaller)
// fails with a message saying why, for a user who asks.
Result<FileKind> IdentifyFile(const MappedFile& file);

// Finds and reads the payload. Fails with a message (without the file's
// name) when the file holds no payload or its header lies outside the file.
// A damaged catalogue is no failure here: `status` names the first fault and
// `entries` holds whatever could be read, each with its own verdict. Memory
// stays constant for a catalogue whose data areas follow each other in file
// order, as a writer lays them out; others cost up to 16 bytes per entry
// while their overlaps are found, and 8 per overlapping entry after.
Result<InstallerCatalogue> ReadInstallerCatalogue(const MappedFile& file);

// Calls f(bytes, count), which returns true to go on, for ByteSink.
template <typename F>
ByteSink MakeSink(F& f) {
    return ByteSink{[](void* context, const uint8_t* buffer, int32_t count) -> int32_t {
                        return (*static_cast<F*>(context))(buffer, count) ? count : -1;
                    },
                    &f};
}

// The kinds of EntryExpander::Expand's failures.
enum class ExpandOutcome {
    Ok,          // the sink received exactly the entry's installed size
    Damaged,     // the entry's data is damaged; the message says how
    SinkFailed,  // the sink refused bytes
};

// Produces the bytes of entries as the installer installs them: stored data
// copied, compressed data expanded by the host's fast decoder, bit for bit
// the installer's. Holds one decoder state, reused from entry to entry as
// the installer reuses its own, so entries should be expanded in catalogue
// order.
class EntryExpander {
  public:
    EntryExpander();
    ~EntryExpander();
    EntryExpander(const EntryExpander&) = delete;
    EntryExpander& operator=(const EntryExpander&) = delete;

    // Writes the bytes of `record` to `sink`. A compressed entry counts as
    // damaged when its stream ends before its expandedLength is reached (the
    // installer would go on from zero bits) or its last copy runs past it;
    // the sink may then already hold bytes.
    // Fails with the kind ExpandOutcome::Damaged or SinkFailed.
    Status Expand(const MappedFile& file, const PayloadEntry& record, const ByteSink& sink);

  private:
    std::unique_ptr<FastDecoderState> state_;
    std::vector<uint8_t> copy_;  // a piece of a stored entry on its way out
};

}  // namespace veltrane
