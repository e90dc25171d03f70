// The one reader's verdict on a file: what `list`, `test`, `extract` and the
// Studio's Open say of it, each in its own words.
//
//   verdict        diagnostics (code; subject; parameters)
//   notInstaller   notInstaller (fatal; reason "noMz", "notPe" or
//                  "otherProgram", detail: the English why)
//   bareStub       bareStub (fatal): a stub without a payload
//   damaged        noPayload (fatal; fault, detail): a marker, but no
//                  payload header inside the file
//   changed        checksumMismatch (error; stored, computed): the file was
//                  changed after it was packed; none of its entries can be
//                  vouched for
//   damaged        cut (error): the file was cut short while it was read;
//                  catalogueDamaged (error; entry N as the subject where it
//                  names one, fault, count); noEntries (error);
//                  overlapping (error; count, the first entry as subject,
//                  other)
//   intact         none
// Damage found by expanding an entry is entryDamaged (error; the entry;
// fault, detail), from TestEntry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/package/diagnostic.h"
#include "tool/package/installer_reader.h"
#include "tool/package/mapped_file.h"
#include "tool/pe/pe_image.h"

namespace veltrane {

struct InstallerVerdict {
    std::string verdict;  // "notInstaller", "bareStub", "changed", "damaged" or "intact"
    std::vector<Diagnostic> diagnostics;
    FileKind kind = FileKind::NotInstaller;
    ChecksumCheck checksum;
    // Read for an installer whose payload header is in the file.
    std::optional<InstallerCatalogue> catalogue;

    // Whether the entries' bytes can be vouched for at all: not where the
    // file changed after packing or was cut while it was read.
    bool Trustworthy() const;
};

// Judges `file` by its marker, its PE checksum and its catalogue (not the
// entries' data: see TestEntry).
InstallerVerdict JudgeInstaller(const MappedFile& file);

// The code of a catalogue fault, as the diagnostics name it
// ("dataOutsideFile", ...); "" for CatalogueOk.
const char* CatalogueFaultCode(CatalogueStatus status);

// Expands `entry` into `sink` (or only checks it, with a sink that takes
// everything): nullopt when it expands as packed, else its entryDamaged
// diagnostic (or sinkFailed when the sink refused bytes).
std::optional<Diagnostic> TestEntry(const MappedFile& file, const CatalogueEntry& entry,
                                    EntryExpander& expander, const ByteSink& sink);

}  // namespace veltrane
