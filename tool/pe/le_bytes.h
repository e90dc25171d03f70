// Bounds-checked little-endian reads and writes over byte spans, the way
// every PE structure is stored, over the byte order of payload/little_endian.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/payload/little_endian.h"

namespace veltrane {

// True when [offset, offset + count) lies inside a buffer of `size` bytes,
// without overflowing.
inline bool InBounds(std::size_t size, std::uint64_t offset, std::uint64_t count) {
    return offset <= size && count <= size - offset;
}

inline std::optional<std::uint16_t> ReadLe16(std::span<const std::uint8_t> bytes,
                                             std::uint64_t offset) {
    if (!InBounds(bytes.size(), offset, 2))
        return std::nullopt;
    return ::ReadLe16(bytes.data() + offset);
}

inline std::optional<std::uint32_t> ReadLe32(std::span<const std::uint8_t> bytes,
                                             std::uint64_t offset) {
    if (!InBounds(bytes.size(), offset, 4))
        return std::nullopt;
    return ::ReadLe32(bytes.data() + offset);
}

// Callers write only where they have read before, so these assume bounds.
inline void WriteLe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    ::WriteLe16(bytes.data() + offset, value);
}

inline void WriteLe32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    ::WriteLe32(bytes.data() + offset, value);
}

}  // namespace veltrane
