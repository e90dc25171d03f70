// The fixed table of armed temporary files that an interrupt handler walks,
// for interrupt_cleanup_posix.cpp and interrupt_cleanup_win32.cpp: no heap,
// and a slot's target (what the system's call needs to remove the file) is
// written before the slot is armed and read only while it is.
#pragma once

#include <atomic>

namespace veltrane {

template <typename Target>
class ArmedFiles {
  public:
    static constexpr int Count = 16;

    // Claims a free slot, lets fill() write its target and arms it: the
    // slot's number, or -1 when every slot is taken.
    template <typename Fill>
    int Arm(Fill fill) {
        for (int i = 0; i < Count; ++i) {
            bool expected = false;
            if (!slots_[i].used.compare_exchange_strong(expected, true))
                continue;
            fill(slots_[i].target);
            slots_[i].armed.store(true);
            return i;
        }
        return -1;
    }

    // Frees `slot` (when armed, not -1) and sets it to -1.
    void Disarm(int& slot) {
        if (slot < 0)
            return;
        slots_[slot].armed.store(false);
        slots_[slot].used.store(false);
        slot = -1;
    }

    // Calls remove(target) for every armed slot; fit for a signal handler.
    template <typename Remove>
    void ForEachArmed(Remove remove) {
        for (Slot& slot : slots_)
            if (slot.armed.load())
                remove(slot.target);
    }

  private:
    struct Slot {
        std::atomic<bool> used{false};
        std::atomic<bool> armed{false};
        Target target{};
    };
    Slot slots_[Count];
};

}  // namespace veltrane
