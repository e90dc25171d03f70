// File opening through CreateFileA. Its handles are the _lopen family's:
// on Win32 an HFILE is the file handle's value.
#include "stub/platform/file_open.h"

namespace {

HFILE Open(const char* path, DWORD access, DWORD share, DWORD disposition) {
    HANDLE file = CreateFileA(path, access, share, 0, disposition, FILE_ATTRIBUTE_NORMAL, 0);
    return file == INVALID_HANDLE_VALUE ? HFILE_ERROR
                                        : static_cast<HFILE>(reinterpret_cast<INT_PTR>(file));
}

}  // namespace

HFILE OpenReadDenyWrite(const char* path) {
    return Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

HFILE OpenExclusive(const char* path) {
    return Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
}

HFILE CreateNewFile(const char* path) {
    return Open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
}
