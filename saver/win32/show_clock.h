// The show's clock: milliseconds from the performance counter, for the
// timing of transitions and motion and for the timing record.
#pragma once

#include <windows.h>

namespace veltrane {

inline double ClockMillis() {
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace veltrane
