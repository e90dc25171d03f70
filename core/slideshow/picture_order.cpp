// The order of a slide show's pictures.
#include "core/slideshow/picture_order.h"

#include <utility>

namespace veltrane {
namespace {

// splitmix64: a small generator whose sequence is fixed by its seed alone.
uint64_t NextRandom(uint64_t* state) {
    uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<uint32_t> NumberedFileNumber(std::string_view fileName) {
    if (fileName.size() < 4)
        return std::nullopt;
    for (size_t i = 0; i < 4; ++i) {
        char c = fileName[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != "FILE"[i])
            return std::nullopt;
    }
    size_t dot = fileName.find('.', 4);
    if (dot == std::string_view::npos)
        return std::nullopt;
    std::string_view digits = fileName.substr(4, dot - 4);
    std::string_view extension = fileName.substr(dot + 1);
    if (digits.size() < 4 || digits.size() > 10 || extension.empty() || extension.size() > 3)
        return std::nullopt;
    uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    for (char c : extension) {
        if (!IsAsciiAlnum(c))
            return std::nullopt;
    }
    if (number > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(number);
}

bool IsShowPicture(const SlideShowSettings& settings, std::string_view fileName) {
    std::optional<uint32_t> number = NumberedFileNumber(fileName);
    if (!number)
        return false;
    if (settings.pictures.empty())
        return true;
    auto picture = settings.pictures.find(*number);
    std::string found, wanted;
    return picture != settings.pictures.end() &&
           ParseSlideExtension(fileName.substr(fileName.find('.', 4)), &found) &&
           ParseSlideExtension(picture->second, &wanted) && found == wanted;
}

std::vector<size_t> ShowOrder(SlideOrder order, size_t count, uint64_t seed) {
    std::vector<size_t> indices(count);
    for (size_t i = 0; i < count; ++i) indices[i] = i;
    if (order == SlideOrder::Shuffled) {
        uint64_t state = seed;
        // Fisher-Yates from the end; the modulo bias is negligible for
        // counts that fit in a folder.
        for (size_t i = count; i > 1; --i) {
            size_t j = static_cast<size_t>(NextRandom(&state) % i);
            std::swap(indices[i - 1], indices[j]);
        }
    }
    return indices;
}

}  // namespace veltrane
