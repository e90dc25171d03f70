// An input iterator over a container that hands out its elements by value,
// through operator[], as they are asked for (entries read or worked out on
// demand, so that memory does not grow with their number).
#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrane {

template <typename Container, typename Value>
class IndexIterator {
  public:
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    IndexIterator() = default;
    IndexIterator(const Container* container, uint32_t index)
        : container_(container), index_(index) {}
    Value operator*() const { return (*container_)[index_]; }
    IndexIterator& operator++() {
        ++index_;
        return *this;
    }
    IndexIterator operator++(int) {
        IndexIterator before = *this;
        ++index_;
        return before;
    }
    bool operator==(const IndexIterator& other) const { return index_ == other.index_; }

  private:
    const Container* container_ = nullptr;
    uint32_t index_ = 0;
};

}  // namespace veltrane
