// The SIGBUS handler behind MappingGuard.
#include "tool/hostos/mapping_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace veltrane {
namespace {

// A fixed table the handler can search without locks or heap: a slot's
// range is written before `state` becomes Guarded.
enum State : int { Free, Claimed, Guarded };
struct Slot {
    std::atomic<int> state{Free};
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
constexpr int SlotCount = 4096;
Slot slots[SlotCount];

std::atomic<bool> installed{false};
struct sigaction previous {};

void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        if (slot.state.load() != Guarded)
            continue;
        const uintptr_t begin = slot.begin.load(), end = slot.end.load();
        if (address < begin || address >= end)
            continue;
        const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        const uintptr_t from = address & ~(page - 1);
        // Zero pages over the rest of the mapping; the faulting read is
        // retried on return and finds them.
        void* zeros = ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED)
            break;
        slot.cut.store(true);
        return;
    }
    // Not ours: what would have happened without the guard.
    if (previous.sa_flags & SA_SIGINFO && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGBUS, &byDefault, nullptr);
    // Returning re-runs the faulting read, which now ends the process.
}

void InstallHandler() {
    if (installed.exchange(true))
        return;
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    ::sigaction(SIGBUS, &action, &previous);
}

}  // namespace

MappingGuard::MappingGuard(MappingGuard&& other) noexcept : slot_(other.slot_) {
    other.slot_ = -1;
}

MappingGuard& MappingGuard::operator=(MappingGuard&& other) noexcept {
    if (this != &other) {
        Release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

bool MappingGuard::Guard(const void* data, std::size_t size) {
    Release();
    InstallHandler();
    for (int i = 0; i < SlotCount; ++i) {
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Claimed))
            continue;
        slots[i].begin.store(reinterpret_cast<uintptr_t>(data));
        slots[i].end.store(reinterpret_cast<uintptr_t>(data) + size);
        slots[i].cut.store(false);
        slots[i].state.store(Guarded);
        slot_ = i;
        return true;
    }
    return false;
}

bool MappingGuard::WasCut() const {
    return slot_ >= 0 && slots[slot_].cut.load();
}

void MappingGuard::Release() {
    if (slot_ < 0)
        return;
    slots[slot_].state.store(Free);
    slot_ = -1;
}

}  // namespace veltrane
