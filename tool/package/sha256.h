// SHA-256 of a byte stream, fed in pieces of any size: the digest that
// `list --json` and `test --json` give for each entry's installed bytes, the
// same as `sha256sum` prints for the extracted file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrane {

class Sha256 {
  public:
    Sha256();
    void Update(const uint8_t* data, size_t count);
    // The digest of everything fed so far; the object is spent after it.
    std::array<uint8_t, 32> Finish();
    // Finish() as 64 lower-case hex digits.
    std::string FinishHex();

  private:
    void Block(const uint8_t* block);
    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t length_ = 0;  // bytes fed
};

}  // namespace veltrane
