// The benchmark's codec command: compresses a file at a level, or expands a
// compressed entry with the stub's decoder code (expand) or the tool's fast
// decoder (expand-fast), file to file, so that it is timed as a process
// exactly like gzip, bzip2 and xz.
//   bench_codec compress LEVEL IN OUT
//   bench_codec longest IN OUT      (the reference parse: longest match everywhere)
//   bench_codec expand IN OUT EXPANDED_LENGTH
//   bench_codec expand-fast IN OUT EXPANDED_LENGTH
//   bench_codec default-level
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/decode/fast_decoder.h"
#include "core/decode/memory_io.h"
#include "core/decode/window_decoder.h"
#include "tool/encode/compressor.h"

namespace veltrane {
namespace {

bool ReadFile(const char* path, std::vector<uint8_t>& data) {
    FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        return false;
    }
    bool ok = std::fseek(in, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(in) : -1;
    ok = size >= 0 && std::fseek(in, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize(static_cast<size_t>(size));
        ok = std::fread(data.data(), 1, data.size(), in) == data.size();
    }
    std::fclose(in);
    return ok;
}

int32_t WriteToFile(void* context, const uint8_t* buffer, int32_t count) {
    return static_cast<int32_t>(
        std::fwrite(buffer, 1, static_cast<size_t>(count), static_cast<FILE*>(context)));
}

int Report(const std::string& message) {
    std::fprintf(stderr, "bench_codec: %s\n", message.c_str());
    return 1;
}

// Compresses the file `in` with `compress` into the file `out`.
int CompressFile(const char* in, const char* out,
                 const std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)>& compress) {
    std::vector<uint8_t> input;
    if (!ReadFile(in, input)) {
        return Report(std::string(in) + ": cannot read");
    }
    const std::vector<uint8_t> packed = compress(input);
    std::ofstream written(out, std::ios::binary);
    written.write(reinterpret_cast<const char*>(packed.data()),
                  static_cast<std::streamsize>(packed.size()));
    return written ? 0 : Report(std::string(out) + ": cannot write");
}

// Expands the compressed entry in the file `in` to `length` bytes with
// `expand` into the file `out`.
int ExpandFile(const char* in, const char* out, const char* length,
               const std::function<ExpandResult(const std::vector<uint8_t>& packed, ByteSink sink,
                                                uint32_t length)>& expand) {
    std::vector<uint8_t> packed;
    if (!ReadFile(in, packed)) {
        return Report(std::string(in) + ": cannot read");
    }
    FILE* written = std::fopen(out, "wb");
    if (written == nullptr) {
        return Report(std::string(out) + ": cannot write");
    }
    const ExpandResult result = expand(packed, ByteSink{WriteToFile, written},
                                       static_cast<uint32_t>(std::strtoul(length, nullptr, 10)));
    std::fclose(written);
    return result.status == ExpandOk ? 0 : Report("expansion failed");
}

}  // namespace
}  // namespace veltrane

int main(int argc, char** argv) {
    using namespace veltrane;
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "default-level") {
        std::printf("%d\n", DefaultLevel);
        return 0;
    }
    if (command == "compress" && argc == 5) {
        const int level = std::atoi(argv[2]);
        return CompressFile(argv[3], argv[4], [level](const std::vector<uint8_t>& input) {
            return CompressEntry(input, level);
        });
    }
    if (command == "longest" && argc == 4) {
        return CompressFile(argv[2], argv[3], [](const std::vector<uint8_t>& input) {
            return CompressLongestMatches(input);
        });
    }
    if (command == "expand" && argc == 5) {
        return ExpandFile(argv[2], argv[3], argv[4],
                          [](const std::vector<uint8_t>& packed, ByteSink sink, uint32_t length) {
                              auto state = std::make_unique<ExpandState>();
                              MemoryReader reader{packed.data(),
                                                  static_cast<uint32_t>(packed.size()), 0};
                              return ExpandStream(*state, MemorySource(reader), sink, length,
                                                  static_cast<uint32_t>(packed.size()));
                          });
    }
    if (command == "expand-fast" && argc == 5) {
        return ExpandFile(argv[2], argv[3], argv[4],
                          [](const std::vector<uint8_t>& packed, ByteSink sink, uint32_t length) {
                              auto state = std::make_unique<FastDecoderState>();
                              ResetFastDecoder(*state);
                              return FastExpandStream(*state, packed.data(),
                                                      static_cast<uint32_t>(packed.size()), sink,
                                                      length);
                          });
    }
    std::fprintf(stderr,
                 "usage: bench_codec compress LEVEL IN OUT | longest IN OUT | expand[-fast] IN OUT "
                 "EXPANDED_LENGTH | default-level\n");
    return 2;
}
