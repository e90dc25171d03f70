// The PE image checksum over a FileReader.
#include "core/payload/image_checksum.h"

#include "core/payload/payload_format.h"

namespace {

const uint32_t SumBlockSize = 512;

}  // namespace

int ComputeImageChecksum(const FileReader* reader, uint32_t fieldOffset, uint32_t* sum) {
    uint8_t block[SumBlockSize];
    uint32_t total = 0;
    for (uint32_t offset = 0; offset < reader->size; offset += SumBlockSize) {
        uint32_t count =
            reader->size - offset < SumBlockSize ? reader->size - offset : SumBlockSize;
        if (!ReadExact(reader, offset, block, count))
            return 0;
        // Byte by byte: an even position is a word's low byte, an odd one its
        // high byte. Folding after each add gives the word-wise result.
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t position = offset + i;
            if (position - fieldOffset < 4)
                continue;
            total += (position & 1) ? static_cast<uint32_t>(block[i]) << 8 : block[i];
            total = (total & 0xFFFF) + (total >> 16);
        }
    }
    *sum = total + reader->size;
    return 1;
}

ChecksumStatus VerifyImageChecksum(const FileReader* reader, uint32_t* fieldOffset) {
    uint8_t word[4];
    if (!ReadExact(reader, 60, word, 4))
        return ChecksumUnreadable;
    uint64_t field = static_cast<uint64_t>(ReadLe32(word)) + CheckSumFieldDistance;
    if (!ReadExact(reader, field, word, 4))
        return ChecksumUnreadable;
    if (fieldOffset)
        *fieldOffset = static_cast<uint32_t>(field);
    uint32_t stored = ReadLe32(word);
    if (stored == 0)
        return ChecksumAbsent;
    uint32_t sum = 0;
    if (!ComputeImageChecksum(reader, static_cast<uint32_t>(field), &sum))
        return ChecksumUnreadable;
    return sum == stored ? ChecksumValid : ChecksumMismatch;
}
