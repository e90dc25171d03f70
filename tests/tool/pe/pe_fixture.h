// Builds small synthetic PE32 images and installer payloads in memory for the
// tests of every layer that reads them (payload/, unpack/, checks/, app/,
// pe/, package/, cli/): a section table, an import table and a resource tree
// whose layout the test controls, so that every requirement of a stub can be
// met or broken on purpose without a cross compiler, and a payload written
// at the marker's data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/payload/file_reader.h"
#include "tool/pe/resource_tree.h"

namespace fixture {

using veltrane::ResourceName;

struct FixtureResource {
    ResourceName type;
    ResourceName name;
    std::uint16_t language = 1033;
    std::vector<std::uint8_t> data;
};

ResourceName Id(std::uint16_t id);
ResourceName Named(const std::u16string& text);

// What a section of the image holds.
enum class SectionRole {
    Code,         // 40 bytes of 0xC3
    Imports,      // the import table (and the delay-import table)
    Resources,    // the resource tree and the resources' data
    Relocations,  // 12 zero bytes
};

struct FixtureSection {
    std::string name;  // at most 8 bytes, zero-padded; may contain zeros
    SectionRole role = SectionRole::Code;
};

struct FixtureOptions {
    // Grouped into the tree by type, then name, in order of first
    // appearance; languages in the order given.
    std::vector<FixtureResource> resources;
    // Order in which the resources' data follow each other in the resource
    // section, as indexes into `resources`; empty means the order of
    // `resources`.
    std::vector<std::size_t> dataOrder;
    // Alignment of each resource's data inside the resource section.
    std::uint32_t dataAlignment = 8;
    // Extra zero bytes at the end of the resource section's data before
    // file alignment.
    std::uint32_t rsrcSlack = 0;
    std::uint16_t machine = 0x14C;
    std::uint16_t optionalHeaderSize = 224;
    std::uint32_t peOffset = 64;  // e_lfanew
    // The section table in order. The first Resources section holds the
    // tree (a later one gets none); the first Imports section the imports.
    std::vector<FixtureSection> sections = {{".text", SectionRole::Code},
                                            {".idata", SectionRole::Imports},
                                            {".rsrc", SectionRole::Resources}};
    // The resource section's file data behind every other section's, whatever
    // its place in the table; otherwise file data follow the table's order.
    bool resourcesLastInFile = false;
    std::vector<std::string> imports = {"KERNEL32.dll", "USER32.dll", "GDI32.dll"};
    std::vector<std::string> delayImports;
    bool certificate = false;                // a certificate table behind the sections
    bool resourceDirectoryMismatch = false;  // data directory 2 not at the resource section
};

// Index of the section that holds the tree in the default section table.
inline constexpr std::size_t DefaultResourceSection = 2;

// The resources of a stub as the resource compiler emits them: the marker
// LASTRES/1000/1033 with 4 bytes, an icon, two dialogs, an icon group and a
// manifest, each filled with distinct bytes.
std::vector<FixtureResource> StubResources();

// Where the parts of a built image lie.
struct PeLayout {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> sectionHeaders;  // file offset of each section's header
    std::uint32_t resourceSection = 0;          // file offset of the tree; 0 without one
    std::vector<std::uint32_t> resourceData;    // file offset of each resource's data
};

// A PE32 image built from `options`. File alignment 0x200, section
// alignment 0x1000, image base 0x400000; sections get addresses in table
// order.
PeLayout BuildPeLayout(const FixtureOptions& options);
std::vector<std::uint8_t> BuildPe(const FixtureOptions& options);

// A stub as the linker leaves it: the marker's data first in .rsrc.
FixtureOptions LinkedStub();

// A stub whose marker's data is already the last resource data.
FixtureOptions FinishedStub();

// An installer image and where its interesting parts lie, so that tests can
// damage one field at a time.
struct PeImage {
    std::vector<uint8_t> bytes;
    uint32_t peOffset = 0;           // e_lfanew
    uint32_t sectionTable = 0;       // first section header
    uint32_t rsrcSectionHeader = 0;  // the resource section's header
    uint32_t root = 0;               // root resource directory (PointerToRawData)
    uint32_t typeDirectory = 0;      // LASTRES's subdirectory
    uint32_t nameDirectory = 0;      // name 1000's subdirectory
    uint32_t dataEntry = 0;          // the marker's data entry
    uint32_t markerData = 0;         // file offset of the marker's 4 data bytes
};

// Builds an image whose section table holds `sectionNames` in order, with no
// imports. The resource tree, whose only resource is the marker with the
// data "LAST", goes into the section at `rsrcIndex`, whatever its name (none
// when it is past the table); every other section holds code. The resource
// section comes last in the file, 512 bytes long: the tree, the marker's 4
// placeholder bytes, zero padding.
PeImage MakePe(const std::vector<std::string>& sectionNames = {".text", ".rsrc"},
               size_t rsrcIndex = 1);

// One file to put in a payload.
struct FixtureEntry {
    std::vector<uint8_t> stored;  // the bytes written as the entry's data
    uint32_t expandedLength = 0;  // 0 for a stored entry
    std::string extension;        // at most 4 bytes
};

// Replaces the image's bytes from the marker's data on with a payload:
// header, records, a terminator of 16 zero bytes, then the data areas in
// order. Returns the file offset of each record.
std::vector<uint32_t> WritePayload(PeImage& image, const std::string& name,
                                   uint16_t firstFileNumber,
                                   const std::vector<FixtureEntry>& entries);

// Little-endian fields of `bytes`; a field outside the array fails the test
// (std::out_of_range).
void PutLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

// A FileReader over a byte array that records a test failure when asked
// for anything outside the array, and can be told to fail at one offset.
class ByteFileReader {
  public:
    explicit ByteFileReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    FileReader Reader();
    // Reads that touch [offset, offset + 1) fail with -1 from now on.
    void FailAt(uint32_t offset) {
        failAt_ = offset;
        failing_ = true;
    }
    uint32_t readCount = 0;

  private:
    static int32_t ReadAt(void* context, uint32_t offset, void* buffer, uint32_t count);
    const std::vector<uint8_t>& bytes_;
    uint32_t failAt_ = 0;
    bool failing_ = false;
};

}  // namespace fixture
