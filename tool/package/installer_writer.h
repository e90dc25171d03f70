// Writing an installer: the stub's bytes up to its marker data, then the
// payload (header, catalogue, terminator, data areas), read back and checked
// against its inputs before it replaces the output file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/encode/bit_writer.h"
#include "tool/package/mapped_file.h"
#include "tool/support/result.h"

namespace veltrane {

enum class Compression {
    Auto,        // compress an entry only when that makes it smaller
    Stored,      // store every entry
    Compressed,  // compress every entry, even when it grows
};

struct PackInput {
    std::filesystem::path path;
    // Windows-1252 bytes, at most 4, written into the record's extension
    // field; only numbered files (the third input on) use it.
    std::string extension;
    // The entry's stream when it was made beforehand (CompressPackEntry with
    // the request's level and compression, say in another worker): the file
    // holding it, or an empty path where the entry is stored. Unset: packing
    // makes it. Either way the installer is checked against the input.
    std::optional<std::filesystem::path> stream = std::nullopt;
    // How messages and progress name the input; empty: by its path. For an
    // input the user never named, such as a file made for this run.
    std::string label = {};
    // A digest of its content for the authoring core's check of a file given
    // twice (AuthoringInput::contentDigest); unset: not compared.
    std::optional<std::string> contentDigest = std::nullopt;
};

// The input as messages name it: its label, else its path (UTF-8).
std::string InputName(const PackInput& input);

struct PackRequest {
    std::filesystem::path output;
    std::filesystem::path stub;
    std::string displayName;  // Windows-1252 bytes, 1 to 32 of them
    uint16_t firstFileNumber = 0;
    std::vector<PackInput> inputs;  // the saver first, then the data file, then numbered files
    Compression compression = Compression::Auto;
    int level = 0;  // 1 fastest ... 9 smallest; 0 for the compressor's default
    // Entries compressed at once, each on a thread of its own; 0 for the
    // number of cores. The installer's bytes do not depend on it.
    unsigned jobs = 0;
    // Open each input only while its entry is written and again while it is
    // checked, instead of all of them for the whole run: where a file must be
    // read into memory to be mapped (in a browser), at most one input is
    // held at a time. Entries are then compressed one after the other (or
    // brought as streams), and an input whose size changed since the plan
    // fails the run.
    bool oneInputAtATime = false;
    // Called now and then with a short description of the work and the input
    // bytes done so far out of all; may be empty.
    std::function<void(std::string_view what, uint64_t done, uint64_t total)> progress;
    // Told the path of each temporary file of the output that an earlier,
    // killed run left and that this one removed; may be empty.
    std::function<void(const std::string& path)> removedLeftover;
};

struct PackedEntry {
    bool compressed = false;
    uint32_t storedLength = 0;
    uint32_t expandedLength = 0;  // installed size
};

struct PackReport {
    std::vector<PackedEntry> entries;
    uint64_t installerSize = 0;
};

// A pack request checked, with its stub and inputs opened: what writing the
// installer and checking it work from.
struct PackPlan {
    MappedFile stub;
    uint32_t payloadOffset = 0;  // where the payload starts: the stub's marker data
    uint64_t loaderEnd = 0;      // the end of the stub's last section's file data
    // In the order of the request's inputs; none where the request opens
    // them one at a time.
    std::vector<MappedFile> inputs;
    std::vector<uint32_t> inputSizes;  // in the order of the request's inputs
    uint64_t totalInput = 0;
};

// Checks `request` and opens its files: fails, naming the file and the
// fault, when the stub fails the stub check, an input cannot be read, is not
// a regular file or is empty, the installed sizes reach 2^31 bytes, or the
// output is the stub or an input.
Result<PackPlan> PlanPack(const PackRequest& request);

// Writes the installer `request.output` atomically, in three steps: the plan
// (PlanPack), the write into a temporary file beside the output, entry by
// entry, and the check, which reads it back and expands every entry against
// its input; then it is renamed over the output. Fails with a message naming
// the file and the fault, leaving no partial output, when the plan fails,
// the installer would place data at 2^31 bytes or beyond, or writing fails. The
// same request gives the same bytes. A payload shorter than the stub's file
// data behind the marker is followed by zero bytes up to the end of that
// data, so the file still holds every section's bytes. The PE CheckSum is
// always written, over the whole installer, whatever the stub carried.
Result<PackReport> PackInstaller(const PackRequest& request);

// Makes the stream packing places for an entry of `bytes` into `sink`, as
// PackInstaller does with `compression` at `level` (0 for the default): its
// length, or nullopt where the entry is stored instead (every entry stored,
// the stream would not be smaller under Compression::Auto, it came out
// empty, or the sink refused a write). progress: as for CompressEntry.
std::optional<uint64_t> CompressPackEntry(
    std::span<const uint8_t> bytes, Compression compression, int level, CompressedSink& sink,
    const std::function<void(uint64_t done, uint64_t total)>& progress = {});

// Why a display name or an extension cannot be encoded, the kind of
// EncodeDisplayName's and EncodeExtension's failures.
enum class TextFault { NotWindows1252, Empty, TooLong, Control, Unusable };

// Windows-1252 bytes of a display name given in UTF-8; fails when it is
// empty, longer than 32 bytes in Windows-1252, not representable there, or
// holds control characters.
Result<std::string> EncodeDisplayName(std::string_view utf8);

// Windows-1252 bytes of an extension given in UTF-8 ("" allowed); fails when
// it is longer than 4 characters or the installer could not use it in a file
// name.
Result<std::string> EncodeExtension(std::string_view utf8);

// The extension of a numbered file's name: from its last '.' on (".bmp"),
// or "" when the name has none.
std::string ExtensionOfFileName(const std::filesystem::path& path);

}  // namespace veltrane
