// The show's timing record.
#include "saver/win32/show_trace.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>

#include "saver/win32/show_clock.h"

namespace veltrane {
namespace {

struct Event {
    double millis;
    const char* name;
    uint32_t value;
};

const size_t kEventsMax = 1u << 16;
Event gEvents[kEventsMax];
volatile LONG gCount = 0;  // events taken, by either thread
bool gTracing = false;
char gPath[MAX_PATH];
double gProcessStart = 0;  // in the clock of ClockMillis
double gStepsCpuMillis = 0;

double FileTimeMillis(const FILETIME& time) {
    ULARGE_INTEGER value = {{time.dwLowDateTime, time.dwHighDateTime}};
    return static_cast<double>(value.QuadPart) / 10000.0;
}

}  // namespace

void StartShowTrace() {
    DWORD length = GetEnvironmentVariableA("VELTRANE_SLIDESHOW_TRACE", gPath, MAX_PATH);
    gTracing = length > 0 && length < MAX_PATH;
    // The process began this long before now, by the system clock.
    FILETIME created, exited, kernel, user, now;
    gProcessStart = ClockMillis();
    GetSystemTimeAsFileTime(&now);
    if (gTracing && GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        gProcessStart -= FileTimeMillis(now) - FileTimeMillis(created);
    TraceShow("main", 0);
}

void TraceShow(const char* event, uint32_t value) {
    if (!gTracing)
        return;
    // The window's thread and the worker both note events: each takes its
    // own slot.
    const LONG slot = InterlockedIncrement(&gCount) - 1;
    if (slot < static_cast<LONG>(kEventsMax))
        gEvents[slot] = {ClockMillis() - gProcessStart, event, value};
}

void NoteStepsCpu() {
    FILETIME created, exited, kernel, user;
    if (gTracing && GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        gStepsCpuMillis = FileTimeMillis(kernel) + FileTimeMillis(user);
}

void WriteShowTrace() {
    if (!gTracing)
        return;
    std::FILE* file = std::fopen(gPath, "w");
    if (!file)
        return;
    const size_t count = std::min(static_cast<size_t>(gCount), kEventsMax);
    for (size_t i = 0; i < count; ++i)
        std::fprintf(file, "%.3f %s %u\n", gEvents[i].millis, gEvents[i].name,
                     static_cast<unsigned>(gEvents[i].value));
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        std::fprintf(file, "cpu-ms %.0f\n", FileTimeMillis(kernel) + FileTimeMillis(user));
    // The thread that draws the steps alone: what drawing them costs.
    std::fprintf(file, "steps-cpu-ms %.0f\n", gStepsCpuMillis);
    // From psapi.dll, looked up only here: the show itself does not need it.
    using MemoryInfo = BOOL(WINAPI*)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
    HMODULE psapi = LoadLibraryA("psapi.dll");
    MemoryInfo memoryInfo =
        psapi ? reinterpret_cast<MemoryInfo>(
                    reinterpret_cast<void*>(GetProcAddress(psapi, "GetProcessMemoryInfo")))
              : nullptr;
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    if (memoryInfo && memoryInfo(GetCurrentProcess(), &memory, sizeof memory))
        std::fprintf(file, "peak-working-set %lu\npeak-private %lu\n",
                     static_cast<unsigned long>(memory.PeakWorkingSetSize),
                     static_cast<unsigned long>(memory.PeakPagefileUsage));
    std::fclose(file);
}

}  // namespace veltrane
