// The PE image checksum of an installer, over a FileReader: the optional
// header's CheckSum field (4 bytes at e_lfanew + 88, that is 64 bytes into
// the optional header, which follows the 4-byte signature and the 20-byte
// file header) against the standard
// sum of the whole file: its 16-bit little-endian words (an odd last byte
// padded with zero) added with the carry folded back in after every word,
// the CheckSum field itself counted as zero, then the file's length added.
// A CheckSum of 0 means that none was set.
#pragma once

#include <stdint.h>

#include "core/payload/file_reader.h"

// Where the CheckSum field lies: its offset in the optional header, and its
// distance from the PE signature (e_lfanew). The one statement of its
// position, for the stub and the tools.
const uint32_t OptionalHeaderDistance = 24;
const uint32_t CheckSumInOptionalHeader = 64;
const uint32_t CheckSumFieldDistance = OptionalHeaderDistance + CheckSumInOptionalHeader;

enum ChecksumStatus {
    // The file's CheckSum matches its content.
    ChecksumValid = 0,
    // The CheckSum field is 0: no checksum was set.
    ChecksumAbsent,
    // The CheckSum field holds another value than the file's sum: damaged.
    ChecksumMismatch,
    // The field lies outside the file, or the reader failed.
    ChecksumUnreadable,
};

// Computes the sum of the file with the 4 bytes at `fieldOffset` counted as
// zero into *sum. Returns 0 when the reader fails.
int ComputeImageChecksum(const FileReader* reader, uint32_t fieldOffset, uint32_t* sum);

// Reads the CheckSum field and, when it is set, checks it against the file.
// *fieldOffset (may be null) receives the field's file offset when readable.
ChecksumStatus VerifyImageChecksum(const FileReader* reader, uint32_t* fieldOffset);
