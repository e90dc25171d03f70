// Expansion of a compressed entry from the executable into a target file.
#include "stub/unpack/expand_entry.h"

#include <gtest/gtest.h>
#include "tests/tool/pe/pe_fixture.h"

#include "stub/app/program_state.h"
#include "core/decode/memory_io.h"
#include "core/decode/window_decoder.h"
#include "stub/platform/file_open.h"
#include "sim_fixture.h"

namespace {

using stubtest::SimTest;
using Bytes = std::vector<uint8_t>;

const char Target[] = "C:\\WINDOWS\\OUT.BIN";

// What the decoder makes of `stored` when it reads it from memory, and its
// verdict.
Bytes ExpandInMemory(const Bytes& stored, uint32_t expandedLength, ExpandStatus* status) {
    static ExpandState state;
    struct Collector {
        Bytes bytes;
        static int32_t Write(void* context, const uint8_t* buffer, int32_t count) {
            auto* self = static_cast<Collector*>(context);
            self->bytes.insert(self->bytes.end(), buffer, buffer + count);
            return count;
        }
    } collector;
    MemoryReader reader{stored.data(), static_cast<uint32_t>(stored.size()), 0};
    *status = ExpandStream(state, MemorySource(reader), ByteSink{Collector::Write, &collector},
                           expandedLength, static_cast<uint32_t>(stored.size()))
                  .status;
    return collector.bytes;
}

// Expands into Target, a new file, through a handle of the installer; a
// target that cannot be made or closed counts as not written.
int ExpandTo(uint32_t dataOffset, uint32_t expandedLength, uint32_t storedLength) {
    HFILE input = OpenReadDenyWrite(sim::Get().modulePath.c_str());
    if (input == HFILE_ERROR)
        return EntryDamaged;
    DeleteFileA(Target);
    HFILE output = CreateNewFile(Target);
    int result = output == HFILE_ERROR
                     ? EntryNotWritten
                     : ExpandEntry(input, dataOffset, expandedLength, storedLength, output);
    if (output != HFILE_ERROR && _lclose(output) == HFILE_ERROR)
        result = EntryNotWritten;
    _lclose(input);
    return result;
}

class ExpandEntryTest : public SimTest {
  protected:
    // Writes an installer whose single entry holds `stored` and returns the
    // entry's data offset.
    uint32_t WriteEntry(const Bytes& stored, uint32_t expandedLength) {
        fixture::PeImage image = fixture::MakePe();
        fixture::WritePayload(image, "x", 0, {{stored, expandedLength, ""}});
        sim::WriteModule(image.bytes);
        return static_cast<uint32_t>(image.bytes.size() - stored.size());
    }
};

TEST_F(ExpandEntryTest, ExpandsCompressedContentExactly) {
    for (size_t size : {size_t{1}, size_t{16384}, size_t{16385}, size_t{50000}}) {
        Bytes content = stubtest::PatternBytes(size, static_cast<uint32_t>(size));
        Bytes installer = stubtest::BuildInstaller("x", 0, {{content, true, ""}});
        sim::WriteModule(installer);
        fixture::PeImage image = fixture::MakePe();
        uint32_t dataOffset = image.markerData + 34 + 32;
        uint32_t storedLength = static_cast<uint32_t>(installer.size() - dataOffset);
        EXPECT_EQ(ExpandTo(dataOffset, static_cast<uint32_t>(size), storedLength), EntryOk);
        EXPECT_EQ(sim::ReadFile(Target), content) << size;
    }
}

TEST_F(ExpandEntryTest, FileExpansionMatchesTheDecoderInMemory) {
    // Any bytes decode to something; the file-backed run must give the same
    // bytes and the same verdict.
    for (uint32_t expandedLength : {40000u, 400u}) {
        Bytes stored = stubtest::PatternBytes(20000, 3);
        uint32_t dataOffset = WriteEntry(stored, expandedLength);
        ExpandStatus status = ExpandOk;
        Bytes inMemory = ExpandInMemory(stored, expandedLength, &status);
        EXPECT_EQ(ExpandTo(dataOffset, expandedLength, 20000),
                  status == ExpandOk ? EntryOk : EntryDamaged);
        EXPECT_EQ(sim::ReadFile(Target), inMemory);
    }
}

TEST_F(ExpandEntryTest, EmptyEntryCreatesAnEmptyFile) {
    uint32_t dataOffset = WriteEntry(Bytes{1, 2, 3}, 0);
    EXPECT_EQ(ExpandTo(dataOffset, 0, 3), EntryOk);
    EXPECT_EQ(sim::ReadFile(Target), Bytes{});
}

TEST_F(ExpandEntryTest, FailuresAreReportedAndCloseEverything) {
    struct Case {
        const char* what;
        void (*fault)(sim::State&, uint32_t dataOffset);
        EntryStatus status;
    };
    const Case cases[] = {
        {"target cannot be created",
         [](sim::State& s, uint32_t) { s.uncreatableFiles = {Target}; }, EntryNotWritten},
        {"executable ends early",
         [](sim::State& s, uint32_t dataOffset) { s.readEndsAt = dataOffset + 17000; },
         EntryDamaged},
        {"read fails",
         [](sim::State& s, uint32_t dataOffset) { s.readFailsAt = dataOffset + 100; },
         EntryDamaged},
        {"disk full", [](sim::State& s, uint32_t) { s.diskFullAfterBytes = 20000; },
         EntryNotWritten},
    };
    // A sound entry, so that each failure comes from its fault alone.
    Bytes content = stubtest::PatternBytes(100000, 4);
    Bytes installer = stubtest::BuildInstaller("x", 0, {{content, true, ""}});
    fixture::PeImage image = fixture::MakePe();
    uint32_t dataOffset = image.markerData + 34 + 32;
    uint32_t storedLength = static_cast<uint32_t>(installer.size() - dataOffset);
    uint32_t expandedLength = static_cast<uint32_t>(content.size());
    for (const Case& c : cases) {
        sim::Reset(root);
        sim::WriteModule(installer);
        EXPECT_EQ(ExpandTo(dataOffset, expandedLength, storedLength), EntryOk) << c.what;
        c.fault(Sim(), dataOffset);
        EXPECT_EQ(ExpandTo(dataOffset, expandedLength, storedLength), c.status) << c.what;
        EXPECT_EQ(Sim().openHandles, 0) << c.what;
    }
}

TEST_F(ExpandEntryTest, AStreamThatDoesNotFitItsLengthsFails) {
    Bytes content = stubtest::PatternBytes(3000, 5);
    Bytes installer = stubtest::BuildInstaller("x", 0, {{content, true, ""}});
    fixture::PeImage image = fixture::MakePe();
    uint32_t dataOffset = image.markerData + 34 + 32;
    uint32_t storedLength = static_cast<uint32_t>(installer.size() - dataOffset);
    uint32_t expandedLength = static_cast<uint32_t>(content.size());
    struct Case {
        const char* what;
        uint32_t expandedLength, storedLength;
    };
    const Case cases[] = {
        {"sound", expandedLength, storedLength},
        {"stored length one short", expandedLength, storedLength - 1},
        {"expanded length far too long", 300u << 20, storedLength},
        {"expanded length one short", expandedLength - 1, storedLength},
    };
    for (const Case& c : cases) {
        sim::Reset(root);
        sim::WriteModule(installer);
        bool sound = c.expandedLength == expandedLength && c.storedLength == storedLength;
        EXPECT_EQ(ExpandTo(dataOffset, c.expandedLength, c.storedLength),
                  sound ? EntryOk : EntryDamaged)
            << c.what;
        EXPECT_LT(sim::ReadFile(Target).value_or(Bytes{}).size(), size_t{1} << 20) << c.what;
    }
}

}  // namespace
