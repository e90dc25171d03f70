// The PE checksum: the tool's word sum against the installer's over odd and
// even sizes and field positions, and the three verdicts of a check.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/payload/image_checksum.h"
#include "tool/pe/le_bytes.h"
#include "tool/pe/pe_image.h"
#include "tests/tool/pe/pe_fixture.h"

namespace veltrane {
namespace {

// The installer's own computation (core/payload/image_checksum.h): byte by
// byte over a FileReader, folding after every word, as the format describes
// it. The tool's must agree with it on every file.
std::uint32_t StubChecksum(const std::vector<std::uint8_t>& file, std::size_t field) {
    fixture::ByteFileReader bytes(file);
    FileReader reader = bytes.Reader();
    std::uint32_t sum = 0;
    EXPECT_EQ(ComputeImageChecksum(&reader, static_cast<std::uint32_t>(field), &sum), 1);
    return sum;
}

struct SumCase {
    const char* what;
    std::size_t size;
    std::size_t field;
    int fill;  // -1 for random bytes, else every byte
};

class ChecksumSum : public ::testing::TestWithParam<SumCase> {};

TEST_P(ChecksumSum, MatchesTheInstallersOwn) {
    const SumCase& c = GetParam();
    std::vector<std::uint8_t> file(c.size);
    std::mt19937 random(static_cast<unsigned>(c.size * 31 + c.field));
    for (std::uint8_t& b : file)
        b = c.fill < 0 ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(c.fill);
    EXPECT_EQ(ComputeChecksum(file, c.field), StubChecksum(file, c.field));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChecksumSum,
    ::testing::Values(SumCase{"empty", 0, 216, -1}, SumCase{"even size", 4096, 216, -1},
                      SumCase{"odd size", 4097, 216, -1},
                      SumCase{"field at an odd offset", 4096, 217, -1},
                      SumCase{"field cut by the end", 218, 216, -1},
                      SumCase{"field past the end", 100, 216, -1},
                      SumCase{"all ones, carries everywhere", 300001, 216, 0xFF},
                      SumCase{"large", 3u << 20, 216, -1}),
    [](const ::testing::TestParamInfo<SumCase>& param) {
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(ChecksumCheck, AbsentValidMismatch) {
    std::vector<std::uint8_t> file = fixture::BuildPe(fixture::LinkedStub());
    auto image = ParsePeImage(file);
    ASSERT_TRUE(image) << image.error;
    const std::size_t at = image->OptionalHeaderOffset() + OptCheckSum;

    WriteLe32(file, at, 0);
    image = ParsePeImage(file);
    EXPECT_EQ(CheckChecksum(file, *image).state, ChecksumState::Absent);

    UpdateChecksum(file, *image);
    image = ParsePeImage(file);
    ChecksumCheck check = CheckChecksum(file, *image);
    EXPECT_EQ(check.state, ChecksumState::Valid);
    EXPECT_EQ(check.stored, check.computed);

    // One changed byte anywhere but the field itself is seen.
    file[file.size() - 1] ^= 0x01;
    check = CheckChecksum(file, *image);
    EXPECT_EQ(check.state, ChecksumState::Mismatch);
    EXPECT_NE(check.stored, check.computed);
}

TEST(ChecksumCheck, FromTheHeadersAloneWhereTheImageIsCutShort) {
    std::vector<std::uint8_t> file = fixture::BuildPe(fixture::LinkedStub());
    auto image = ParsePeImage(file);
    ASSERT_TRUE(image) << image.error;
    UpdateChecksum(file, *image);
    image = ParsePeImage(file);
    const std::size_t field = image->OptionalHeaderOffset() + OptCheckSum;
    const ChecksumCheck whole = CheckFileChecksum(file);
    EXPECT_EQ(whole.state, ChecksumState::Valid);
    EXPECT_EQ(whole.computed, CheckChecksum(file, *image).computed);

    // Cut inside the section table: the image no longer parses, yet the
    // field is there and checked.
    std::vector<std::uint8_t> cut(file.begin(),
                                  file.begin() + static_cast<std::ptrdiff_t>(field + 8));
    EXPECT_FALSE(ParsePeImage(cut));
    ChecksumCheck check = CheckFileChecksum(cut);
    EXPECT_EQ(check.state, ChecksumState::Mismatch);
    EXPECT_EQ(check.stored, whole.stored);

    // Cut inside the field, or no PE image at all: nothing to check.
    cut.resize(field + 2);
    EXPECT_EQ(CheckFileChecksum(cut).state, ChecksumState::Unknown);
    EXPECT_EQ(CheckFileChecksum(std::vector<std::uint8_t>(100, 'M')).state,
              ChecksumState::Unknown);
}

}  // namespace
}  // namespace veltrane
