// The bit reader: bit order, when it takes a byte, and what it does once
// the entry's stored bytes are used up.
#include "core/decode/bit_reader.h"

#include <gtest/gtest.h>

#include <memory>

#include "stream_fixtures.h"

namespace {

struct BitReaderTest : ::testing::Test {
    void SetUp() override {
        input = std::make_unique<InputStream>();
        ResetInputStream(*input);
    }
    void Start(std::vector<uint8_t> data, uint32_t storedLength) {
        recorder.data = std::move(data);
        source = recorder.Source();
        ResetBitReader(bits, storedLength);
    }
    fixtures::RecordingSource recorder;
    ByteSource source{};
    std::unique_ptr<InputStream> input;
    BitReader bits{};
};

TEST_F(BitReaderTest, BitsComeMostSignificantFirstInFileOrder) {
    Start({0xA5, 0x3C}, 2);
    std::string seen;
    for (int i = 0; i < 16; ++i) {
        seen += TakeBit(bits, *input, source) ? '1' : '0';
    }
    EXPECT_EQ(seen, "1010010100111100");
}

TEST_F(BitReaderTest, EightBitsAcrossAByteBoundary) {
    Start({0xA5, 0x3C}, 2);
    EXPECT_EQ(TakeBit(bits, *input, source), 1u);
    EXPECT_EQ(TakeBit(bits, *input, source), 0u);
    EXPECT_EQ(TakeEightBits(bits, *input, source), 0x94u);  // 100101 00
}

TEST_F(BitReaderTest, AFillTopsUpToTwentyFiveBitsAByteAtATime) {
    struct Case {
        uint32_t held;     // bits held before the take
        size_t bytes;      // bytes the fill takes
        uint32_t countAfter;  // bits held after taking 8
    };
    const Case cases[] = {
        {25, 0, 17}, {32, 0, 24}, {24, 1, 24}, {17, 1, 17}, {16, 2, 24}, {0, 4, 24},
    };
    for (const Case& c : cases) {
        recorder = fixtures::RecordingSource{};
        ResetInputStream(*input);
        Start({0xC3, 0x3C, 0x81, 0x7E, 0xFF}, 5);
        // Held bits: the top `held` bits of 0xB3..., the rest 0.
        bits.bitBuffer = c.held == 0 ? 0 : 0xB3A5C396u & (0xFFFFFFFFu << (32 - c.held));
        bits.bitCount = c.held;
        const uint32_t expected = c.held >= 8 ? 0xB3u : c.held == 0 ? 0xC3u : 0;
        const uint32_t got = TakeEightBits(bits, *input, source);
        if (c.held >= 8 || c.held == 0) {
            EXPECT_EQ(got, expected) << c.held;
        }
        EXPECT_EQ(recorder.asked.empty(), c.bytes == 0) << c.held;
        EXPECT_EQ(bits.storedRemaining, 5u - c.bytes) << c.held;
        EXPECT_EQ(bits.bitCount, c.countAfter) << c.held;
    }
}

TEST_F(BitReaderTest, NothingLeftGivesZeroBitsWithoutReading) {
    Start({0xFF, 0xFF}, 0);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(TakeBit(bits, *input, source), 0u);
    }
    EXPECT_EQ(TakeEightBits(bits, *input, source), 0u);
    EXPECT_EQ(bits.storedRemaining, 0u);
    EXPECT_TRUE(recorder.asked.empty());
    EXPECT_TRUE(ReadBeyondStored(bits));
}

TEST_F(BitReaderTest, NeverTakesMoreThanTheStoredBytes) {
    Start({0x81, 0x42, 0xFF, 0xFF}, 2);
    std::string seen;
    for (int i = 0; i < 24; ++i) {
        seen += TakeBit(bits, *input, source) ? '1' : '0';
    }
    EXPECT_EQ(seen, "100000010100001000000000");
    EXPECT_EQ(recorder.pos, 2u);
}

TEST_F(BitReaderTest, ReadBeyondStoredCountsOnlyBitsTaken) {
    // One stored byte: after its 8 bits the refill has already added a
    // zero byte, but only taking one of those bits reaches beyond the data.
    Start({0xF0}, 1);
    for (int i = 0; i < 8; ++i) {
        TakeBit(bits, *input, source);
    }
    EXPECT_FALSE(ReadBeyondStored(bits));
    TakeBit(bits, *input, source);
    EXPECT_TRUE(ReadBeyondStored(bits));
}

}  // namespace
