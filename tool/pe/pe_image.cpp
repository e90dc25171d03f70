// Parsing of PE32 headers and the section table; address translation and
// the image checksum.
#include "tool/pe/pe_image.h"

#include <algorithm>
#include <cstdio>

#include "tool/pe/le_bytes.h"

namespace veltrane {

namespace {

std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Whether `file` starts with an MZ header whose PE offset leads to the PE
// signature; *peOffset is that offset.
bool HasPeSignature(std::span<const std::uint8_t> file, std::uint32_t* peOffset) {
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z')
        return false;
    *peOffset = *ReadLe32(file, PeHeaderOffsetPosition);
    return InBounds(file.size(), *peOffset, 4) && file[*peOffset] == 'P' &&
           file[*peOffset + 1] == 'E' && file[*peOffset + 2] == 0 && file[*peOffset + 3] == 0;
}

// The CheckSum field `stored`, at `checkSumOffset` of `file`, against the
// checksum of the file as it is.
ChecksumCheck JudgeChecksum(std::span<const std::uint8_t> file, std::size_t checkSumOffset,
                            std::uint32_t stored) {
    ChecksumCheck check;
    check.stored = stored;
    check.computed = ComputeChecksum(file, checkSumOffset);
    check.state = check.stored == 0                ? ChecksumState::Absent
                  : check.stored == check.computed ? ChecksumState::Valid
                                                   : ChecksumState::Mismatch;
    return check;
}

}  // namespace

std::string SectionHeader::Name() const {
    auto end = std::find(rawName.begin(), rawName.end(), std::uint8_t{0});
    return std::string(rawName.begin(), end);
}

std::optional<std::uint16_t> MachineOf(std::span<const std::uint8_t> head) {
    std::uint32_t peOffset = 0;
    if (!HasPeSignature(head, &peOffset))
        return std::nullopt;
    return ReadLe16(head, peOffset + 4u);
}

Result<PeImage> ParsePeImage(std::span<const std::uint8_t> file) {
    using R = Result<PeImage>;
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z')
        return R::Fail("not an executable: no MZ header");
    PeImage image;
    if (!HasPeSignature(file, &image.peOffset) || !InBounds(file.size(), image.peOffset, 24))
        return R::Fail("not a PE image: no PE signature at " + Hex(image.peOffset));

    const std::size_t coff = image.peOffset + 4u;
    image.machine = *ReadLe16(file, coff + 0);
    image.numberOfSections = *ReadLe16(file, coff + 2);
    image.sizeOfOptionalHeader = *ReadLe16(file, coff + 16);

    const std::size_t opt = image.OptionalHeaderOffset();
    auto magic = ReadLe16(file, opt);
    if (!magic)
        return R::Fail("optional header lies beyond the end of the file");
    image.optionalMagic = *magic;
    if (image.optionalMagic != Pe32Magic)
        return R::Fail("not a PE32 image: optional header magic " + Hex(image.optionalMagic));
    if (image.sizeOfOptionalHeader < OptDataDirectories ||
        !InBounds(file.size(), opt, image.sizeOfOptionalHeader))
        return R::Fail("optional header of " + std::to_string(image.sizeOfOptionalHeader) +
                       " bytes is too short or lies beyond the end of the file");
    image.imageBase = *ReadLe32(file, opt + 28);
    image.sectionAlignment = *ReadLe32(file, opt + 32);
    image.fileAlignment = *ReadLe32(file, opt + 36);
    image.sizeOfImage = *ReadLe32(file, opt + OptSizeOfImage);
    image.checkSum = *ReadLe32(file, opt + OptCheckSum);
    const std::uint32_t directoryCount = *ReadLe32(file, opt + 92);
    if (directoryCount > (image.sizeOfOptionalHeader - OptDataDirectories) / 8)
        return R::Fail(std::to_string(directoryCount) +
                       " data directories do not fit an optional header of " +
                       std::to_string(image.sizeOfOptionalHeader) + " bytes");
    for (std::uint32_t i = 0; i < directoryCount; ++i) {
        const std::size_t at = opt + OptDataDirectories + 8u * i;
        image.directories.push_back({*ReadLe32(file, at), *ReadLe32(file, at + 4)});
    }

    const std::size_t table = image.SectionTableOffset();
    if (!InBounds(file.size(), table, std::uint64_t{image.numberOfSections} * SectionHeaderSize))
        return R::Fail("section table lies beyond the end of the file");
    for (std::uint16_t i = 0; i < image.numberOfSections; ++i) {
        const std::size_t at = table + SectionHeaderSize * i;
        SectionHeader section;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), 8, section.rawName.begin());
        section.virtualSize = *ReadLe32(file, at + 8);
        section.virtualAddress = *ReadLe32(file, at + 12);
        section.sizeOfRawData = *ReadLe32(file, at + 16);
        section.pointerToRawData = *ReadLe32(file, at + 20);
        section.characteristics = *ReadLe32(file, at + 36);
        section.headerOffset = at;
        if (section.sizeOfRawData != 0 &&
            !InBounds(file.size(), section.pointerToRawData, section.sizeOfRawData))
            return R::Fail("raw data of section " + section.Name() +
                           " lies beyond the end of the file");
        image.sections.push_back(section);
    }
    return R::Ok(std::move(image));
}

const SectionHeader* FindSection(const PeImage& image, std::string_view name) {
    for (const SectionHeader& section : image.sections) {
        if (section.Name() == name)
            return &section;
    }
    return nullptr;
}

const SectionHeader* SectionOfRva(const PeImage& image, std::uint32_t rva) {
    for (const SectionHeader& section : image.sections) {
        const std::uint32_t span =
            section.virtualSize != 0 ? section.virtualSize : section.sizeOfRawData;
        if (rva >= section.virtualAddress && rva - section.virtualAddress < span)
            return &section;
    }
    return nullptr;
}

std::optional<std::uint32_t> RvaToFileOffset(const PeImage& image, std::uint32_t rva) {
    const SectionHeader* section = SectionOfRva(image, rva);
    if (section == nullptr)
        return std::nullopt;
    const std::uint32_t delta = rva - section->virtualAddress;
    if (delta >= section->sizeOfRawData)
        return std::nullopt;
    return section->pointerToRawData + delta;
}

std::uint32_t ComputeChecksum(std::span<const std::uint8_t> file, std::size_t checkSumOffset) {
    // The sum of the little-endian 16-bit words with end-around carry; the
    // CheckSum field counts as zero bytes, an odd last byte as a word of its
    // own. Up to 2^31 words fit the 64-bit sum, so the carries are folded
    // in once at the end.
    const std::uint8_t* bytes = file.data();
    const std::size_t size = file.size();
    std::uint64_t sum = 0;
    auto addRange = [&](std::size_t from, std::size_t to) {
        // `from` is even; words in [from, to).
        std::size_t i = from;
        for (; i + 1 < to; i += 2) {
            sum += bytes[i] | static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        }
        if (i < to)
            sum += bytes[i];
    };
    const std::size_t fieldStart = std::min(checkSumOffset & ~std::size_t{1}, size);
    const std::size_t fieldEnd = std::min((checkSumOffset + 5) & ~std::size_t{1}, size);
    addRange(0, fieldStart);
    // The words around a field at an odd offset keep their other byte.
    for (std::size_t i = fieldStart; i < fieldEnd; ++i)
        if (i < checkSumOffset || i >= checkSumOffset + 4)
            sum += (i & 1) ? static_cast<std::uint32_t>(bytes[i]) << 8 : bytes[i];
    addRange(fieldEnd, size);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint32_t>(sum + size);
}

ChecksumCheck CheckChecksum(std::span<const std::uint8_t> file, const PeImage& image) {
    return JudgeChecksum(file, image.CheckSumOffset(), image.checkSum);
}

ChecksumCheck CheckFileChecksum(std::span<const std::uint8_t> file) {
    std::uint32_t peOffset = 0;
    if (!HasPeSignature(file, &peOffset))
        return ChecksumCheck{};
    const std::size_t opt = std::size_t{peOffset} + 24u;
    const auto magic = ReadLe16(file, opt);
    const auto stored = ReadLe32(file, opt + OptCheckSum);
    if (!magic || *magic != Pe32Magic || !stored)
        return ChecksumCheck{};
    return JudgeChecksum(file, opt + OptCheckSum, *stored);
}

const char* ChecksumStateName(ChecksumState state) {
    switch (state) {
        case ChecksumState::Unknown:
            return "unknown";
        case ChecksumState::Absent:
            return "absent";
        case ChecksumState::Valid:
            return "valid";
        case ChecksumState::Mismatch:
            return "mismatch";
    }
    return "?";
}

std::array<std::uint8_t, 4> ChecksumFieldBytes(std::span<const std::uint8_t> file,
                                               const PeImage& image) {
    std::array<std::uint8_t, 4> field{};
    WriteLe32(field, 0, ComputeChecksum(file, image.CheckSumOffset()));
    return field;
}

void UpdateChecksum(std::span<std::uint8_t> file, const PeImage& image) {
    const auto field = ChecksumFieldBytes(file, image);
    std::copy(field.begin(), field.end(),
              file.begin() + static_cast<std::ptrdiff_t>(image.CheckSumOffset()));
}

}  // namespace veltrane
