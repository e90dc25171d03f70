// Files cut short while the tool reads them: the mapping reads zeros from the
// cut on instead of ending the process with SIGBUS, the reader is told, and
// packing fails cleanly with no file left behind. Each cut is made from a
// hook at a known point of the work, so nothing depends on timing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tool/package/installer_reader.h"
#include "tool/package/installer_writer.h"
#include "tool/package/mapped_file.h"
#include "tests/tool/pe/pe_fixture.h"
#include "test_files.h"

namespace veltrane {
namespace {

using testfiles::ListTree;
using testfiles::TempDir;
using testfiles::WriteBytes;

void Cut(const std::filesystem::path& path, uintmax_t size) {
    std::filesystem::resize_file(path, size);
}

TEST(CutShort, MappedFileReadsZerosAndSaysSo) {
    TempDir dir;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    WriteBytes(dir / "f", std::vector<uint8_t>(page * 4, 0xAB));
    auto file = MappedFile::Open(dir / "f");
    ASSERT_TRUE(file) << file.error;
    EXPECT_FALSE(file->WasCut());
    Cut(dir / "f", page + 10);
    std::span<const uint8_t> bytes = file->Bytes();
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(bytes[page * 3], 0);  // past the cut: a zero page, no SIGBUS
    EXPECT_TRUE(file->WasCut());
    // Another mapping is guarded on its own.
    WriteBytes(dir / "g", std::vector<uint8_t>(page, 1));
    auto other = MappedFile::Open(dir / "g");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Bytes()[page - 1], 1);
    EXPECT_FALSE(other->WasCut());
}

TEST(CutShort, ExpandingAnEntryOfACutInstaller) {
    TempDir dir;
    fixture::PeImage image = fixture::MakePe();
    // Stored, so its bytes are read in 1 MiB pieces as they are written out.
    std::vector<uint8_t> big = testfiles::NoiseData(3u << 20, 5);
    fixture::WritePayload(image, "Cut", 0, {{{1, 2, 3}, 0, ""}, {big, 0, ""}});
    WriteBytes(dir / "cut.exe", image.bytes);
    auto file = MappedFile::Open(dir / "cut.exe");
    ASSERT_TRUE(file);
    auto catalogue = ReadInstallerCatalogue(*file);
    ASSERT_TRUE(catalogue);
    ASSERT_EQ(catalogue->entries.size(), 2u);
    // The file is cut as the first bytes of the large entry arrive.
    bool cut = false;
    auto sink = [&](const uint8_t*, int32_t) {
        if (!cut)
            Cut(dir / "cut.exe", catalogue->entries[1].record.dataOffset + 100);
        cut = true;
        return true;
    };
    EntryExpander expander;
    (void)expander.Expand(*file, catalogue->entries[1].record, MakeSink(sink));
    EXPECT_TRUE(file->WasCut());
}

class CutWhilePacking : public testing::TestWithParam<const char*> {};

TEST_P(CutWhilePacking, FailsAndLeavesNothing) {
    // "input": the large input is cut while it is compressed; "output": the
    // installer being written is cut while it is checked.
    const std::string what = GetParam();
    TempDir dir;
    WriteBytes(dir / "stub.exe", fixture::MakePe().bytes);
    WriteBytes(dir / "saver.scr", testfiles::TextData(3000, 1));
    WriteBytes(dir / "big.dat", testfiles::TextData(4u << 20, 2));
    WriteBytes(dir / "out.exe", {'o', 'l', 'd'});
    PackRequest request;
    request.output = dir / "out.exe";
    request.stub = dir / "stub.exe";
    request.displayName = "Cut";
    request.inputs = {{dir / "saver.scr", ""}, {dir / "big.dat", ""}};
    bool cut = false;
    request.progress = [&](std::string_view doing, uint64_t done, uint64_t) {
        if (cut)
            return;
        if (what == "input" && doing.starts_with("packing") && done > 3000) {
            Cut(dir / "big.dat", 1000);
            cut = true;
        }
        if (what == "output" && doing.starts_with("checking")) {
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
                if (entry.path().filename().string().starts_with(".out.exe.tmp-"))
                    Cut(entry.path(), 2000);
            cut = true;
        }
    };
    auto packed = PackInstaller(request);
    ASSERT_TRUE(cut);
    ASSERT_FALSE(packed);
    if (what == "input") {
        EXPECT_NE(packed.error.find("big.dat: was cut short"), std::string::npos) << packed.error;
    }
    EXPECT_EQ(ListTree(dir.Path()),
              (std::vector<std::string>{"big.dat", "out.exe", "saver.scr", "stub.exe"}));
    EXPECT_EQ(testfiles::ReadBytes(dir / "out.exe"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

INSTANTIATE_TEST_SUITE_P(Files, CutWhilePacking, testing::Values("input", "output"));

}  // namespace
}  // namespace veltrane
