// PE32 image headers and section table, parsed from the bytes of an
// executable file.
//
// Map of the parts of a PE32 file this library reads (all little-endian):
//
//   file offset          size  field
//   0                       2  e_magic "MZ"
//   60                      4  e_lfanew: file offset of the PE signature
//   e_lfanew                4  signature "PE\0\0"
//   e_lfanew + 4           20  COFF file header
//     +0   2 Machine (0x14C for i386)
//     +2   2 NumberOfSections
//     +16  2 SizeOfOptionalHeader (224 for PE32 with 16 data directories)
//     +18  2 Characteristics
//   e_lfanew + 24        224   optional header (PE32)
//     +0   2 Magic (0x10B for PE32)
//     +8   4 SizeOfInitializedData: sum of the raw sizes of initialised sections
//     +28  4 ImageBase
//     +32  4 SectionAlignment
//     +36  4 FileAlignment
//     +56  4 SizeOfImage: end of the last section in memory, SectionAlignment-aligned
//     +60  4 SizeOfHeaders
//     +64  4 CheckSum (0 = not set; the loader checks it only for drivers)
//     +92  4 NumberOfRvaAndSizes
//     +96  8 per data directory: RVA (4) and Size (4); 0/0 = absent.
//            1 imports, 2 resources, 4 certificates (the RVA is a file
//            offset there), 5 base relocations, 13 delay imports
//   e_lfanew + 24 + SizeOfOptionalHeader, 40 bytes per section:
//     +0   8 Name, padded with zero bytes
//     +8   4 VirtualSize (0 = use SizeOfRawData)
//     +12  4 VirtualAddress (RVA of the section)
//     +16  4 SizeOfRawData: bytes in the file (0 = nothing in the file, e.g. .bss)
//     +20  4 PointerToRawData: file offset of those bytes
//     +36  4 Characteristics
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The header offsets and structure sizes shared with the installer's own
// payload locator (PeHeaderOffsetPosition, SectionHeaderSize, the resource
// directory sizes) are defined there, once.
#include "core/payload/image_checksum.h"
#include "core/payload/payload_locator.h"
#include "tool/support/result.h"

namespace veltrane {

inline constexpr std::uint16_t Pe32Magic = 0x10B;
inline constexpr std::uint16_t Pe32OptionalHeaderSize = 224;

inline constexpr std::size_t ImportDirectory = 1;
inline constexpr std::size_t ResourceDirectory = 2;
inline constexpr std::size_t CertificateDirectory = 4;
inline constexpr std::size_t DelayImportDirectory = 13;

// Offsets of fields inside the optional header.
inline constexpr std::size_t OptSizeOfInitializedData = 8;
inline constexpr std::size_t OptSizeOfImage = 56;
inline constexpr std::size_t OptCheckSum = CheckSumInOptionalHeader;
inline constexpr std::size_t OptDataDirectories = 96;

struct DataDirectory {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};

struct SectionHeader {
    std::array<std::uint8_t, 8> rawName{};
    std::uint32_t virtualSize = 0;
    std::uint32_t virtualAddress = 0;
    std::uint32_t sizeOfRawData = 0;
    std::uint32_t pointerToRawData = 0;
    std::uint32_t characteristics = 0;
    std::size_t headerOffset = 0;  // file offset of this 40-byte header

    // The name up to its first zero byte (all 8 bytes when there is none).
    std::string Name() const;
};

struct PeImage {
    std::uint32_t peOffset = 0;  // e_lfanew
    std::uint16_t machine = 0;
    std::uint16_t numberOfSections = 0;
    std::uint16_t sizeOfOptionalHeader = 0;
    std::uint16_t optionalMagic = 0;
    std::uint32_t imageBase = 0;
    std::uint32_t sectionAlignment = 0;
    std::uint32_t fileAlignment = 0;
    std::uint32_t sizeOfImage = 0;
    std::uint32_t checkSum = 0;
    std::vector<DataDirectory> directories;  // NumberOfRvaAndSizes entries
    std::vector<SectionHeader> sections;

    std::size_t OptionalHeaderOffset() const { return peOffset + OptionalHeaderDistance; }
    // File offset of the CheckSum field.
    std::size_t CheckSumOffset() const { return std::size_t{peOffset} + CheckSumFieldDistance; }
    std::size_t SectionTableOffset() const { return OptionalHeaderOffset() + sizeOfOptionalHeader; }
    DataDirectory Directory(std::size_t index) const {
        return index < directories.size() ? directories[index] : DataDirectory{};
    }
};

// The COFF machine of 32-bit x86 programs, the only ones the installer and
// its saver run as.
inline constexpr std::uint16_t MachineI386 = 0x14C;

// The COFF machine of the program whose first bytes are `head` (an MZ
// header whose PE offset leads to the PE signature within them); nullopt
// when they do not hold one.
std::optional<std::uint16_t> MachineOf(std::span<const std::uint8_t> head);

// Parses the headers and section table of a PE32 image. Fails (with a
// message) when the file is not a PE image, is not PE32, or when a header
// or a section's raw data lies outside the file.
Result<PeImage> ParsePeImage(std::span<const std::uint8_t> file);

// The first section whose name, read as a zero-terminated string, equals
// `name` exactly (case-sensitive); nullptr when there is none.
const SectionHeader* FindSection(const PeImage& image, std::string_view name);

// The section whose address range holds `rva`, or nullptr.
const SectionHeader* SectionOfRva(const PeImage& image, std::uint32_t rva);

// File offset of `rva` when it falls into a section's raw data; nullopt when
// it is outside every section or in a part of one that has no file bytes.
std::optional<std::uint32_t> RvaToFileOffset(const PeImage& image, std::uint32_t rva);

// The PE checksum of `file`: 16-bit one's-complement style sum of the file
// with the CheckSum field counted as zero, plus the file length.
std::uint32_t ComputeChecksum(std::span<const std::uint8_t> file, std::size_t checkSumOffset);

// Whether an image's CheckSum field matches the file it stands in.
enum class ChecksumState {
    Unknown,   // the headers that hold the field are not all in the file
    Absent,    // the field is 0: no checksum was written
    Valid,     // the field equals the checksum of the whole file
    Mismatch,  // it differs: the file changed after the checksum was written
};

struct ChecksumCheck {
    ChecksumState state = ChecksumState::Unknown;
    std::uint32_t stored = 0;    // the CheckSum field
    std::uint32_t computed = 0;  // the checksum of the file as it is
};

// Checks the CheckSum field of `image`, parsed from `file`, over all of `file`.
ChecksumCheck CheckChecksum(std::span<const std::uint8_t> file, const PeImage& image);

// Checks the CheckSum field of `file` reading no more of its headers than
// lead to the field (MZ, the PE signature, the PE32 magic), so that a file
// whose sections or tables are damaged or cut off is checked too; Unknown
// where even those are not in the file.
ChecksumCheck CheckFileChecksum(std::span<const std::uint8_t> file);

// "unknown", "absent", "valid" or "mismatch".
const char* ChecksumStateName(ChecksumState state);

// The CheckSum field's bytes for `file` as it is, parsed into `image`: the
// checksum of the whole file, little-endian.
std::array<std::uint8_t, 4> ChecksumFieldBytes(std::span<const std::uint8_t> file,
                                               const PeImage& image);

// Recomputes the CheckSum field of a parsed image in place.
void UpdateChecksum(std::span<std::uint8_t> file, const PeImage& image);

}  // namespace veltrane
