// The free-space check.
#include "stub/checks/free_space.h"

#include "stub/platform/message_box.h"
#include "stub/platform/system_paths.h"
#include "stub/platform/win32.h"
#include "core/text/message_text.h"
#include "core/text/number_text.h"
#include "core/text/text.h"
#include "stub/unpack/payload_reader.h"

namespace {

const char DiskFullCaption[] = "Datentr\xE4ger voll";
const char DiskFullText[] =
    "Sie ben\xF6tigen zur Installation dieses Bildschirmschoners %s kB freien Festplattenspeicher "
    "im Windows-Verzeichnis. Ihr Laufwerk hat aber %s kB freien Speicher. Soll die Installation "
    "trotzdem fortgesetzt werden?";

typedef BOOL(WINAPI* DiskFreeSpaceExProc)(LPCSTR root, PULARGE_INTEGER freeToCaller,
                                          PULARGE_INTEGER total, PULARGE_INTEGER totalFree);

// Kilobytes of `bytes`; 4 TiB and more count as the largest amount, so that
// a large drive never looks nearly full.
uint32_t SaturatedKilobytes(unsigned long long bytes) {
    unsigned long long kilobytes = bytes >> 10;
    return kilobytes >= UnknownFreeKilobytes ? UnknownFreeKilobytes
                                             : static_cast<uint32_t>(kilobytes);
}

}  // namespace

uint32_t QueryFreeKilobytes(const char* directory) {
    // Any folder of the drive answers for the drive; the whole directory up
    // to its last backslash always fits, whatever its length.
    char root[MAX_PATH];
    if (!CopyText(root, MAX_PATH, directory))
        return UnknownFreeKilobytes;
    int slash = FindLast(root, '\\');
    if (slash < 0)
        return UnknownFreeKilobytes;
    root[slash + 1] = 0;

    HMODULE kernel = LoadLibraryA("KERNEL32.DLL");
    if (kernel != 0) {
        FARPROC found = GetProcAddress(kernel, "GetDiskFreeSpaceExA");
        ULARGE_INTEGER freeToCaller, total, totalFree;
        BOOL answered = FALSE;
        if (found != 0) {
            DiskFreeSpaceExProc query =
                reinterpret_cast<DiskFreeSpaceExProc>(reinterpret_cast<void (*)()>(found));
            answered = query(root, &freeToCaller, &total, &totalFree);
        }
        FreeLibrary(kernel);
        if (answered)
            return SaturatedKilobytes(freeToCaller.QuadPart);
    }
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &totalClusters))
        return UnknownFreeKilobytes;
    unsigned long long freeBytes =
        static_cast<unsigned long long>(freeClusters) * sectorsPerCluster;
    freeBytes *= bytesPerSector;
    return SaturatedKilobytes(freeBytes);
}

int CheckFreeSpace() {
    if (!OpenCatalogue())
        return 1;
    char windowsDirectory[512];
    if (!GetWindowsFolder(windowsDirectory, sizeof windowsDirectory))
        return 1;
    uint32_t freeKilobytes = QueryFreeKilobytes(windowsDirectory);
    uint32_t requiredKilobytes = requiredBytes >> 10;
    if (freeKilobytes > requiredKilobytes)
        return 1;

    char required[32];
    char available[32];
    FormatThousands(requiredKilobytes, required);
    FormatThousands(freeKilobytes, available);
    return ShowMessage(DiskFullCaption, MB_OKCANCEL | MB_ICONINFORMATION, DiskFullText, required,
                       available) != IDCANCEL;
}
