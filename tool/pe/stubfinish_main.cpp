// stubfinish STUB.exe: makes a freshly linked stub ready to carry a payload.
// Moves the marker resource's data behind all other resource data and sets
// the PE CheckSum to 0 (writing the file anew through a temporary file and a
// rename), then checks every
// requirement of the payload locator and the payload writer and the list of
// imported DLLs, and prints the stub's size. Exit status 0 when the stub
// passes, 1 with a message on the first miss, 2 on wrong usage.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "tool/pe/marker_relay.h"
#include "tool/pe/pe_image.h"
#include "tool/pe/stub_check.h"

namespace veltrane {
namespace {

namespace fs = std::filesystem;
bool ReadWhole(const fs::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes `bytes` beside `path` and renames the result over it, keeping the
// file's permissions, so that an interrupted run never leaves half a stub.
bool ReplaceAtomically(const fs::path& path, const std::vector<std::uint8_t>& bytes,
                       std::string& error) {
    fs::path temp = path;
    temp += ".stubfinish-tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            error = "cannot write " + temp.string();
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::permissions(temp, fs::status(path, ec).permissions(), ec);
    fs::rename(temp, path, ec);
    if (ec) {
        error = "cannot replace " + path.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

int Report(const std::string& file, const std::string& message) {
    std::fprintf(stderr, "stubfinish: %s: %s\n", file.c_str(), message.c_str());
    return 1;
}

}  // namespace
}  // namespace veltrane

int main(int argc, char** argv) {
    using namespace veltrane;
    if (argc != 2) {
        std::fprintf(stderr, "usage: stubfinish STUB.exe\n");
        return 2;
    }
    const fs::path path = argv[1];
    const std::string name = path.string();
    std::vector<std::uint8_t> bytes;
    if (!ReadWhole(path, bytes))
        return Report(name, "cannot read the file");

    auto relaid = MoveMarkerDataLast(bytes);
    if (!relaid)
        return Report(name, "cannot re-lay the resources: " + relaid.error);
    // A stub's checksum could only cover the stub: a payload written behind it
    // by a writer that knows nothing of checksums would make it wrong, and
    // the installer would refuse itself. 0 means "none"; `veltrane pack`
    // writes one over the whole installer.
    bool cleared = false;
    if (auto image = ParsePeImage(bytes); image && image->checkSum != 0) {
        const std::size_t at = image->CheckSumOffset();
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), std::uint8_t{0});
        cleared = true;
    }
    if (relaid->changed || cleared) {
        std::string error;
        if (!ReplaceAtomically(path, bytes, error))
            return Report(name, error);
    }

    const auto check = CheckStub(bytes);
    if (!check)
        return Report(name, std::string(RequirementName(check.KindAs<StubRequirement>())) + ": " +
                              check.error);
    const auto imports = CheckStubImports(bytes);
    if (!imports)
        return Report(name, "imports: " + imports.error);

    std::string dlls;
    for (const std::string& dll : *imports) dlls += " " + dll;
    std::printf("stubfinish: %s: %zu bytes, payload at offset %u, imports%s\n",
                path.filename().string().c_str(), bytes.size(), *check, dlls.c_str());
    return 0;
}
