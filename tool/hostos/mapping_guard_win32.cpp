// MappingGuard on Windows: a file with a view mapped cannot be cut short
// (SetEndOfFile fails with ERROR_USER_MAPPED_FILE), so there is nothing to
// guard against and a mapping is never found cut.
#include "tool/hostos/mapping_guard.h"

namespace veltrane {

MappingGuard::MappingGuard(MappingGuard&& other) noexcept : slot_(other.slot_) {
    other.slot_ = -1;
}

MappingGuard& MappingGuard::operator=(MappingGuard&& other) noexcept {
    if (this != &other) {
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

bool MappingGuard::Guard(const void*, std::size_t) {
    slot_ = 0;
    return true;
}

bool MappingGuard::WasCut() const {
    return false;
}

void MappingGuard::Release() {
    slot_ = -1;
}

}  // namespace veltrane
