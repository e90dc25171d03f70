// Packing an installer.
#include "tool/package/installer_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "tool/encode/compressor.h"
#include "tool/hostos/file_names.h"
#include "tool/package/installer_reader.h"
#include "tool/package/mapped_file.h"
#include "tool/package/parallel_compressor.h"
#include "tool/package/temporary_output.h"
#include "tool/package/windows1252.h"
#include "core/payload/catalogue.h"
#include "core/payload/payload_format.h"
#include "tool/pe/pe_image.h"
#include "tool/pe/stub_check.h"

namespace veltrane {
namespace {

constexpr const char* CutShortMessage =
    "was cut short while it was being read; nothing was written";

// The output's path for messages.
std::string Shown(const std::filesystem::path& path) {
    return Utf8Path(path);
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// Takes an entry's compressed stream straight into the installer at the
// entry's data offset, so no entry is held in memory. After a failed write
// every later one is refused, which stops the compressor.
class EntryOutput final : public CompressedSink {
  public:
    EntryOutput(TemporaryOutput& file, uint64_t at) : file_(file), at_(at) {}

    bool Write(uint64_t offset, std::span<const uint8_t> bytes) override {
        if (!written_)
            return false;
        written_ = file_.WriteAt(at_ + offset, bytes.data(), bytes.size());
        return static_cast<bool>(written_);
    }

    const Status& Written() const { return written_; }

  private:
    TemporaryOutput& file_;
    uint64_t at_;
    Status written_;
};

// Passes a stream on to `sink` until it reaches `limit` bytes, and refuses
// it from there, which stops the compressor.
class LimitedSink final : public CompressedSink {
  public:
    LimitedSink(CompressedSink& sink, uint64_t limit) : sink_(sink), limit_(limit) {}

    bool Write(uint64_t offset, std::span<const uint8_t> bytes) override {
        return offset + bytes.size() < limit_ && sink_.Write(offset, bytes);
    }

  private:
    CompressedSink& sink_;
    uint64_t limit_;
};

// The catalogue record of an entry of `size` input bytes placed at
// `dataOffset`: compressed into `compressed` bytes, or stored when nullopt.
PayloadEntry EntryRecord(uint64_t dataOffset, uint64_t size, std::optional<uint64_t> compressed,
                         const PackInput& input) {
    PayloadEntry entry{};
    entry.dataOffset = static_cast<uint32_t>(dataOffset);
    entry.storedLength = static_cast<uint32_t>(compressed ? *compressed : size);
    entry.expandedLength = compressed ? static_cast<uint32_t>(size) : 0;
    std::copy(input.extension.begin(), input.extension.end(), entry.extension);
    return entry;
}

// Where the loader expects the file to reach: the end of the last section's
// file data. An installer whose payload is shorter than the padding behind
// the marker's data would otherwise end inside its resource section, which
// Windows refuses to load.
uint64_t LoaderFileEnd(std::span<const uint8_t> stub) {
    auto image = ParsePeImage(stub);
    if (!image)
        return 0;
    uint64_t end = 0;
    for (const SectionHeader& section : image->sections)
        if (section.sizeOfRawData != 0)
            end =
                std::max<uint64_t>(end, uint64_t{section.pointerToRawData} + section.sizeOfRawData);
    return end;
}

}  // namespace

std::string InputName(const PackInput& input) {
    return input.label.empty() ? Utf8Path(input.path) : input.label;
}

std::optional<uint64_t> CompressPackEntry(
    std::span<const uint8_t> bytes, Compression compression, int level, CompressedSink& sink,
    const std::function<void(uint64_t done, uint64_t total)>& progress) {
    if (compression == Compression::Stored)
        return std::nullopt;
    // Under Auto a stream as long as its input is no gain; otherwise the
    // catalogue's 32-bit length is the bound.
    const uint64_t limit =
        compression == Compression::Auto ? bytes.size() : uint64_t{UINT32_MAX} + 1;
    LimitedSink limited(sink, limit);
    std::optional<uint64_t> length =
        CompressEntry(bytes, level == 0 ? DefaultLevel : level, limited, progress);
    // An empty stream would read as the terminator, so it is never used.
    if (length && *length == 0)
        return std::nullopt;
    return length;
}

Result<std::string> EncodeDisplayName(std::string_view utf8) {
    std::optional<std::string> bytes = Utf8ToWindows1252(utf8);
    if (!bytes)
        return Fail(TextFault::NotWindows1252,
                    "display name \"" + std::string(utf8) + "\" " + Windows1252Problem(utf8));
    if (bytes->empty())
        return Fail(TextFault::Empty, "display name is empty");
    // Blanks alone (spaces, no-break spaces) show as no name at all.
    if (bytes->find_first_not_of(" \xA0") == std::string::npos)
        return Fail(TextFault::Empty, "display name is only blanks");
    if (bytes->size() > SaverNameSize)
        return Fail(TextFault::TooLong, "display name \"" + std::string(utf8) + "\" is " +
                    std::to_string(bytes->size()) + " bytes long; at most " +
                    std::to_string(SaverNameSize) + " fit");
    for (char c : *bytes)
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F)
            return Fail(TextFault::Control, "display name holds a control character");
    return Result<std::string>::Ok(std::move(*bytes));
}

Result<std::string> EncodeExtension(std::string_view utf8) {
    std::optional<std::string> bytes = Utf8ToWindows1252(utf8);
    if (!bytes)
        return Fail(TextFault::NotWindows1252,
                    "extension \"" + std::string(utf8) + "\" " + Windows1252Problem(utf8));
    if (bytes->size() > ExtensionSize)
        return Fail(TextFault::TooLong, "extension \"" + std::string(utf8) + "\" is longer than " +
                    std::to_string(ExtensionSize) + " characters");
    PayloadEntry entry{};
    std::copy(bytes->begin(), bytes->end(), entry.extension);
    if (bytes->find('\0') != std::string::npos || !IsUsableExtension(&entry))
        return Fail(TextFault::Unusable,
                    "extension \"" + std::string(utf8) + "\" cannot end a Windows file name");
    return Result<std::string>::Ok(std::move(*bytes));
}

std::string ExtensionOfFileName(const std::filesystem::path& path) {
    std::string name = Shown(path.filename());
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

Result<PackPlan> PlanPack(const PackRequest& request) {
    const std::string out = Shown(request.output);
    if (request.inputs.empty())
        return Fail("no saver file given");
    if (request.displayName.empty() || request.displayName.size() > SaverNameSize)
        return Fail("display name must be 1 to 32 bytes long");

    PackPlan plan;
    auto stub = MappedFile::Open(request.stub);
    if (!stub)
        return Fail(stub.error);
    auto check = CheckStub(stub->Bytes());
    if (!check)
        return Fail(Shown(request.stub) + ": not a usable stub: " + check.error);
    auto imports = CheckStubImports(stub->Bytes());
    if (!imports)
        return Fail(Shown(request.stub) + ": not a usable stub: " + imports.error);
    if (SameFile(request.output, request.stub))
        return Fail(out + ": is the stub itself; choose another output");
    plan.payloadOffset = *check;
    plan.loaderEnd = LoaderFileEnd(stub->Bytes());
    plan.stub = std::move(*stub);

    for (const PackInput& input : request.inputs) {
        Result<uint32_t> size = MappedFile::SizeOf(input.path);
        if (size && !request.oneInputAtATime) {
            auto file = MappedFile::Open(input.path);
            if (!file)
                return Fail(file.error);
            size = Result<uint32_t>::Ok(file->Size());
            plan.inputs.push_back(std::move(*file));
        }
        if (!size)
            return Fail(size.error);
        if (*size == 0)
            return Fail(InputName(input) +
                        ": empty file; an installer cannot hold an empty entry");
        if (SameFile(request.output, input.path))
            return Fail(out + ": is also an input; choose another output");
        if (input.extension.size() > ExtensionSize)
            return Fail(InputName(input) + ": extension longer than 4 characters");
        plan.totalInput += *size;
        plan.inputSizes.push_back(*size);
    }
    // The installer adds up the installed sizes, the terminator's 0 included.
    if (plan.totalInput >= PayloadSizeLimit)
        return Fail("the files add up to " + std::to_string(plan.totalInput) +
                    " bytes; an installer holds less than 2^31 (2147483648) bytes");
    return Result<PackPlan>::Ok(std::move(plan));
}

namespace {

// Input `i` of the plan: its mapping, or, where the request opens its inputs
// one at a time, the file opened into `opened` now; fails when it cannot be
// read or its size is no longer the one planned.
Result<const MappedFile*> InputFile(const PackRequest& request, const PackPlan& plan, size_t i,
                                    MappedFile& opened) {
    if (!request.oneInputAtATime)
        return Result<const MappedFile*>::Ok(&plan.inputs[i]);
    auto file = MappedFile::Open(request.inputs[i].path);
    if (!file)
        return Fail(file.error);
    if (file->Size() != plan.inputSizes[i])
        return Fail(InputName(request.inputs[i]) +
                    ": changed while it was being packed; nothing was written");
    opened = std::move(*file);
    return Result<const MappedFile*>::Ok(&opened);
}

// Fails when an entry's data would start where the catalogue's 32-bit
// offsets, which the installer reads as signed, cannot point.
Status CheckDataOffset(uint64_t dataOffset, const PackInput& input) {
    if (dataOffset >= PayloadSizeLimit)
        return Fail(InputName(input) + ": would start at byte " + std::to_string(dataOffset) +
                    " of the installer; data must start below 2^31");
    return Status::Ok();
}

// Writes one entry's data into the installer at `dataOffset` and returns its
// catalogue record. The compressed stream goes straight into place; when it
// would not be smaller (unless every entry is to be compressed) the
// compressor is stopped and the input is stored over it. `progress` gets the
// input bytes done within the entry.
Result<PayloadEntry> WriteEntry(TemporaryOutput& file, uint64_t dataOffset,
                                std::span<const uint8_t> bytes, const PackInput& input,
                                const PackRequest& request,
                                const std::function<void(uint64_t done, uint64_t total)>& progress) {
    if (Status s = CheckDataOffset(dataOffset, input); !s)
        return Fail(s.error);
    EntryOutput output(file, dataOffset);
    std::optional<uint64_t> compressed =
        CompressPackEntry(bytes, request.compression, request.level, output, progress);
    if (!output.Written())
        return Fail(output.Written().error);
    if (!compressed)
        if (Status s = file.CopyAt(dataOffset, bytes); !s)
            return Fail(s.error);
    return Result<PayloadEntry>::Ok(EntryRecord(dataOffset, bytes.size(), compressed, input));
}

// Writes one entry whose stream was made apart from the installer:
// `compressed` its length (nullopt where the entry is stored) and `copy`
// writing it into place at the offset it is given; as WriteEntry.
Result<PayloadEntry> PlaceEntry(TemporaryOutput& file, uint64_t dataOffset,
                                std::span<const uint8_t> bytes, const PackInput& input,
                                std::optional<uint64_t> compressed,
                                const std::function<Status(uint64_t at)>& copy) {
    if (Status s = CheckDataOffset(dataOffset, input); !s)
        return Fail(s.error);
    if (compressed) {
        if (Status s = copy(dataOffset); !s)
            return Fail(s.error);
    } else if (Status s = file.CopyAt(dataOffset, bytes); !s) {
        return Fail(s.error);
    }
    return Result<PayloadEntry>::Ok(EntryRecord(dataOffset, bytes.size(), compressed, input));
}

// Writes one entry whose stream the request brings, as PlaceEntry.
Result<PayloadEntry> PlaceMadeEntry(TemporaryOutput& file, uint64_t dataOffset,
                                    std::span<const uint8_t> bytes, const PackInput& input) {
    if (input.stream->empty())
        return PlaceEntry(file, dataOffset, bytes, input, std::nullopt, {});
    auto stream = MappedFile::Open(*input.stream);
    if (!stream)
        return Fail(stream.error);
    if (stream->Size() == 0)
        return Fail(Shown(*input.stream) + ": empty stream; an entry without one is stored");
    auto placed = PlaceEntry(file, dataOffset, bytes, input, stream->Size(), [&](uint64_t at) {
        return file.CopyAt(at, stream->Bytes());
    });
    if (placed && stream->WasCut())
        return Fail(Shown(*input.stream) + ": " + CutShortMessage);
    return placed;
}

unsigned JobsFor(const PackRequest& request) {
    const size_t entries = static_cast<size_t>(
        std::count_if(request.inputs.begin(), request.inputs.end(),
                      [](const PackInput& input) { return !input.stream; }));
    if (request.compression == Compression::Stored || entries < 2 || request.oneInputAtATime)
        return 1;
    unsigned jobs = request.jobs != 0 ? request.jobs : std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<size_t>(jobs, entries));
}

// Starts compressing the entries that the request brings no stream for on
// several threads, when there is more than one to do and more than one job
// asked for; nullptr where they are better compressed one after the other
// as they are written.
std::unique_ptr<ParallelCompressor> StartCompressing(const PackRequest& request,
                                                     const PackPlan& plan,
                                                     const TemporaryOutput& file) {
    const unsigned jobs = JobsFor(request);
    if (jobs < 2)
        return nullptr;
    std::vector<std::optional<CompressionJob>> work(plan.inputs.size());
    for (size_t i = 0; i < work.size(); ++i)
        if (!request.inputs[i].stream)
            work[i] = CompressionJob{plan.inputs[i].Bytes(), "packing " + InputName(request.inputs[i])};
    auto compress = [&request](std::span<const uint8_t> bytes, CompressedSink& sink,
                               const std::function<void(uint64_t, uint64_t)>& progress) {
        return CompressPackEntry(bytes, request.compression, request.level, sink, progress);
    };
    ParallelCompressor::Progress progress;
    if (request.progress)
        progress = [&request, &plan](std::string_view what, uint64_t done) {
            request.progress(what, done, plan.totalInput);
        };
    return std::make_unique<ParallelCompressor>(std::move(work), compress, progress,
                                                file.Location(), jobs);
}

// Writes the whole installer into `file`: the stub up to its marker data,
// the payload header and catalogue, every entry's data, the padding up to
// the loader's file end and the PE checksum over it all.
Result<PackReport> WriteInstaller(const PackRequest& request, const PackPlan& plan,
                                  TemporaryOutput& file) {
    const std::string out = Shown(request.output);
    if (Status s = file.CopyAt(0, plan.stub.Bytes().first(plan.payloadOffset)); !s)
        return Fail(s.error);

    const uint32_t count = static_cast<uint32_t>(plan.inputSizes.size());
    const uint32_t catalogueSize = PayloadHeaderSize + PayloadEntrySize * (count + 1);
    uint64_t dataOffset = uint64_t{plan.payloadOffset} + catalogueSize;
    std::vector<uint8_t> catalogue(catalogueSize, 0);
    PayloadHeader header{};
    std::copy(request.displayName.begin(), request.displayName.end(), header.saverName);
    header.firstFileNumber = request.firstFileNumber;
    EncodePayloadHeader(&header, catalogue.data());

    PackReport report;
    uint64_t done = 0;
    std::unique_ptr<ParallelCompressor> parallel = StartCompressing(request, plan, file);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string what = "packing " + InputName(request.inputs[i]);
        MappedFile opened;
        auto input = InputFile(request, plan, i, opened);
        if (!input)
            return Fail(input.error);
        std::span<const uint8_t> bytes = (*input)->Bytes();
        Result<PayloadEntry> entry = Fail("");
        if (request.inputs[i].stream) {
            entry = PlaceMadeEntry(file, dataOffset, bytes, request.inputs[i]);
        } else if (parallel) {
            std::unique_ptr<ScratchStream> stream;
            auto compressed = parallel->Take(i, stream);
            if (!compressed)
                return Fail(compressed.error);
            entry = PlaceEntry(file, dataOffset, bytes, request.inputs[i],
                               stream ? *compressed : std::nullopt, [&](uint64_t at) {
                                   return stream->CopyTo(file, at, **compressed);
                               });
        } else {
            std::function<void(uint64_t, uint64_t)> within;
            if (request.progress) {
                request.progress(what, done, plan.totalInput);
                within = [&](uint64_t part, uint64_t) {
                    request.progress(what, done + part, plan.totalInput);
                };
            }
            entry = WriteEntry(file, dataOffset, bytes, request.inputs[i], request, within);
        }
        if (!entry)
            return Fail(entry.error);
        if (opened.WasCut())
            return Fail(InputName(request.inputs[i]) + ": " + CutShortMessage);
        EncodePayloadEntry(&*entry, catalogue.data() + PayloadHeaderSize + PayloadEntrySize * i);
        dataOffset += entry->storedLength;
        done += bytes.size();
        report.entries.push_back(
            {entry->expandedLength != 0, entry->storedLength, static_cast<uint32_t>(bytes.size())});
    }
    if (dataOffset > UINT32_MAX)
        return Fail(out + ": the installer would pass 4 GiB");
    if (Status s = file.WriteAt(plan.payloadOffset, catalogue.data(), catalogue.size()); !s)
        return Fail(s.error);
    if (dataOffset < plan.loaderEnd) {
        std::vector<uint8_t> padding(static_cast<size_t>(plan.loaderEnd - dataOffset), 0);
        if (Status s = file.WriteAt(dataOffset, padding.data(), padding.size()); !s)
            return Fail(s.error);
        dataOffset = plan.loaderEnd;
    }
    if (Status s = file.Truncate(dataOffset); !s)
        return Fail(s.error);
    report.installerSize = dataOffset;

    // The PE checksum over the whole installer, so that any change after
    // packing shows, to the installer itself and to `test` and `extract`.
    auto written = MappedFile::Open(file.Path());
    if (!written)
        return Fail(written.error);
    auto image = ParsePeImage(written->Bytes());
    if (!image)
        return Fail(out + ": check failed: " + image.error);
    const auto field = ChecksumFieldBytes(written->Bytes(), *image);
    if (Status s = file.WriteAt(image->CheckSumOffset(), field.data(), field.size()); !s)
        return Fail(s.error);
    return Result<PackReport>::Ok(std::move(report));
}

// Reads the installer written at `path` back as the installer will and
// expands every entry against its input.
Status VerifyInstaller(const PackRequest& request, const PackPlan& plan,
                       const std::filesystem::path& path) {
    const std::string out = Shown(request.output);
    if (request.progress)
        request.progress("checking " + out, 0, plan.totalInput);
    auto written = MappedFile::Open(path);
    if (!written)
        return Fail(written.error);
    if (auto check = CheckStub(written->Bytes()); !check || *check != plan.payloadOffset)
        return Fail(out +
                    ": check failed: the written installer's headers do not lead to its payload");
    auto read = ReadInstallerCatalogue(*written);
    if (!read)
        return Fail(out + ": check failed: " + read.error);
    const size_t count = plan.inputSizes.size();
    if (read->status != CatalogueOk || read->entries.size() != count)
        return Fail(out + ": check failed: " + CatalogueStatusText(read->status));
    EntryExpander expander;
    uint64_t done = 0;
    for (size_t i = 0; i < count; ++i) {
        MappedFile opened;
        auto input = InputFile(request, plan, i, opened);
        if (!input)
            return Fail(input.error);
        std::span<const uint8_t> expected = (*input)->Bytes();
        uint64_t compared = 0;
        auto compare = [&](const uint8_t* buffer, int32_t n) {
            if (compared + static_cast<uint64_t>(n) > expected.size() ||
                std::memcmp(expected.data() + compared, buffer, static_cast<size_t>(n)) != 0)
                return false;
            compared += static_cast<uint64_t>(n);
            return true;
        };
        Status result = expander.Expand(*written, read->entries[i].record, MakeSink(compare));
        const bool same = result && compared == expected.size();
        if (!same && (*input)->WasCut())
            return Fail(InputName(request.inputs[i]) + ": " + CutShortMessage);
        if (!same)
            return Fail(out + ": check failed: entry " + std::to_string(i) + " (" +
                        InputName(request.inputs[i]) + ") does not expand to its input" +
                        (result.KindAs<ExpandOutcome>() == ExpandOutcome::Damaged
                             ? ": " + result.error
                             : ""));
        // An input opened for this entry alone: no later check sees it.
        if (opened.WasCut())
            return Fail(InputName(request.inputs[i]) + ": " + CutShortMessage);
        done += expected.size();
        if (request.progress)
            request.progress("checking " + out, done, plan.totalInput);
    }
    // A file cut short underneath read as zeros from its new end on: the
    // comparison above cannot see that, the guard can.
    if (plan.stub.WasCut())
        return Fail(Shown(request.stub) + ": " + CutShortMessage);
    for (size_t i = 0; i < plan.inputs.size(); ++i)
        if (plan.inputs[i].WasCut())
            return Fail(InputName(request.inputs[i]) + ": " + CutShortMessage);
    if (written->WasCut())
        return Fail(Shown(path) + ": " + CutShortMessage);
    return Status::Ok();
}

}  // namespace

Result<PackReport> PackInstaller(const PackRequest& request) {
    auto plan = PlanPack(request);
    if (!plan)
        return Fail(plan.error);
    TemporaryOutput file;
    if (Status created = file.Create(request.output, request.removedLeftover); !created)
        return Fail(created.error);
    auto report = WriteInstaller(request, *plan, file);
    if (!report)
        return report;
    if (Status s = file.Finish(); !s)
        return Fail(s.error);
    if (Status s = VerifyInstaller(request, *plan, file.Path()); !s)
        return Fail(s.error);
    if (Status s = file.CommitAs(request.output); !s)
        return Fail(s.error);
    return report;
}

}  // namespace veltrane
