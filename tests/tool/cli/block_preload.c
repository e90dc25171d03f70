/* Loaded into `veltrane` (LD_PRELOAD) by the interruption tests: the first
 * write into one of the tool's temporary files (a name starting with '.'
 * and holding ".tmp-" or ".veltrane-") writes one byte to file descriptor 3,
 * telling the test the temporary file exists, and then waits for a signal
 * forever. The test sends its signal only after that byte, so the tool is
 * certainly interrupted while its temporary file is there. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int blocked;

static void StopIfTemporary(int fd) {
    char link[64], target[4096];
    ssize_t n;
    const char* base;
    ssize_t (*realWrite)(int, const void*, size_t);
    if (blocked)
        return;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return;
    target[n] = '\0';
    base = strrchr(target, '/');
    base = base ? base + 1 : target;
    if (base[0] != '.' || (!strstr(base, ".tmp-") && !strstr(base, ".veltrane-")))
        return;
    blocked = 1;
    realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    realWrite(3, "r", 1);
    for (;;)
        pause();
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real)
        real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    StopIfTemporary(fd);
    return real(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static ssize_t (*real)(int, const void*, size_t, off_t);
    if (!real)
        real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
    StopIfTemporary(fd);
    return real(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    return pwrite(fd, buffer, count, offset);
}
