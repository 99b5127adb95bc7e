/* File faults for the end-to-end tests, injected into a program of the
 * suite by loading this library first (LD_PRELOAD); programRun.h sets it up.
 *
 * - QUIRAN_FAULT_READ_FILE=<name>, QUIRAN_FAULT_READ_AT=<n>: the n-th read
 *   of a file of that name, counted over every stream the program opens on
 *   it, fails once with EIO; the reads before and after it succeed.
 * - QUIRAN_FAULT_RENAME_TO=<name>: renaming onto a file of that name fails
 *   with EIO (by rename, or by renameat or renameat2 from a folder's
 *   descriptor).
 * - QUIRAN_FAULT_FOREIGN_FILE=<path>: the first time the program renames a
 *   temporary (a name beginning with ".quiran-") by renameat or renameat2,
 *   the file at path is renamed onto the temporary's name just before, as
 *   another program could.
 * - QUIRAN_FAULT_SIGNAL_AFTER_CREATING=<prefix>, QUIRAN_FAULT_SIGNAL=<n>: as
 *   soon as open() has created a file whose path begins with prefix, the
 *   line "created <path>" goes to standard error and the program gets
 *   signal n.
 *
 * A name matches a path equal to it or ending in '/' and the name. The
 * standard library reads its streams through calls of its own that cannot
 * be replaced, so a stream opened for reading on the file is handed out as
 * a stream of this library's (fopencookie) that reads at most 64 bytes at a
 * time: a read in the middle of a small file can fail too. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { kLargestRead = 64 };

static long readsSoFar;

static int named(const char* path, const char* variable)
{
    const char* name = getenv(variable);
    size_t pathLength, nameLength;
    if (name == NULL || *name == '\0' || path == NULL)
        return 0;
    pathLength = strlen(path);
    nameLength = strlen(name);
    if (pathLength == nameLength)
        return strcmp(path, name) == 0;
    return pathLength > nameLength && path[pathLength - nameLength - 1] == '/'
        && strcmp(path + pathLength - nameLength, name) == 0;
}

static ssize_t faultyRead(void* cookie, char* buf, size_t size)
{
    const char* at = getenv("QUIRAN_FAULT_READ_AT");
    if (++readsSoFar == (at != NULL ? atol(at) : 0)) {
        errno = EIO;
        return -1;
    }
    return read(*(int*)cookie, buf, size < kLargestRead ? size : kLargestRead);
}

static int faultySeek(void* cookie, off64_t* offset, int whence)
{
    const off_t to = lseek(*(int*)cookie, (off_t)*offset, whence);
    if (to < 0)
        return -1;
    *offset = to;
    return 0;
}

static int faultyClose(void* cookie)
{
    const int closed = close(*(int*)cookie);
    free(cookie);
    return closed;
}

static FILE* faultyStream(const char* path, const char* mode)
{
    const cookie_io_functions_t io = {faultyRead, NULL, faultySeek, faultyClose};
    int* fd = malloc(sizeof *fd);
    FILE* stream;
    if (fd == NULL)
        return NULL;
    *fd = open(path, O_RDONLY | O_CLOEXEC);
    if (*fd < 0) {
        free(fd);
        return NULL;
    }
    stream = fopencookie(fd, mode, io);
    if (stream == NULL) {
        close(*fd);
        free(fd);
    }
    return stream;
}

static FILE* openStream(const char* symbol, const char* path, const char* mode)
{
    FILE* (*next)(const char*, const char*)
        = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, symbol);
    if (mode != NULL && mode[0] == 'r' && strchr(mode, '+') == NULL
        && named(path, "QUIRAN_FAULT_READ_FILE"))
        return faultyStream(path, mode);
    return next(path, mode);
}

FILE* fopen(const char* path, const char* mode)
{
    return openStream("fopen", path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    return openStream("fopen64", path, mode);
}

int rename(const char* from, const char* to)
{
    int (*next)(const char*, const char*)
        = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if (named(to, "QUIRAN_FAULT_RENAME_TO")) {
        errno = EIO;
        return -1;
    }
    return next(from, to);
}

/* A name relative to a folder's descriptor as a path, for matching; the
 * name itself when the folder cannot be named. */
static void pathAt(int dir, const char* name, char* path, size_t size)
{
    char link[64];
    ssize_t n;
    snprintf(path, size, "%s", name);
    if (dir == AT_FDCWD || name[0] == '/')
        return;
    snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    n = readlink(link, path, size - 1);
    if (n < 0 || (size_t)n + 1 + strlen(name) >= size) {
        snprintf(path, size, "%s", name);
        return;
    }
    path[n] = '\0';
    strcat(path, "/");
    strcat(path, name);
}

typedef int (*RenameAt)(int, const char*, int, const char*);

/* Once: the foreign file onto the temporary from, which is to be renamed. */
static void foreignOnto(int fromDir, const char* from)
{
    const char* foreign = getenv("QUIRAN_FAULT_FOREIGN_FILE");
    const char* slash = strrchr(from, '/');
    const RenameAt next = (RenameAt)dlsym(RTLD_NEXT, "renameat");
    if (foreign == NULL || *foreign == '\0'
        || strncmp(slash != NULL ? slash + 1 : from, ".quiran-", 8) != 0)
        return;
    next(AT_FDCWD, foreign, fromDir, from);
    unsetenv("QUIRAN_FAULT_FOREIGN_FILE");
}

/* Whether renaming onto to in toDir is to fail (errno set). */
static int renameFails(int toDir, const char* to)
{
    char path[8192];
    pathAt(toDir, to, path, sizeof path);
    if (!named(path, "QUIRAN_FAULT_RENAME_TO"))
        return 0;
    errno = EIO;
    return 1;
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    const RenameAt next = (RenameAt)dlsym(RTLD_NEXT, "renameat");
    if (renameFails(toDir, to))
        return -1;
    foreignOnto(fromDir, from);
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    int (*next)(int, const char*, int, const char*, unsigned)
        = (int (*)(int, const char*, int, const char*, unsigned))dlsym(RTLD_NEXT, "renameat2");
    if (renameFails(toDir, to))
        return -1;
    foreignOnto(fromDir, from);
    return next(fromDir, from, toDir, to, flags);
}

static void signalAfterCreating(const char* path, int flags, int fd)
{
    const char* prefix = getenv("QUIRAN_FAULT_SIGNAL_AFTER_CREATING");
    const char* signal = getenv("QUIRAN_FAULT_SIGNAL");
    if (fd < 0 || (flags & O_CREAT) == 0 || prefix == NULL || *prefix == '\0' || signal == NULL
        || strncmp(path, prefix, strlen(prefix)) != 0)
        return;
    if (write(2, "created ", 8) < 0 || write(2, path, strlen(path)) < 0 || write(2, "\n", 1) < 0)
        return;
    kill(getpid(), atoi(signal));
}

/* The mode argument is there only with O_CREAT or O_TMPFILE. */
static int takesMode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

static int openNamed(const char* symbol, const char* path, int flags, int mode)
{
    int (*next)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, symbol);
    const int fd = next(path, flags, mode);
    signalAfterCreating(path, flags, fd);
    return fd;
}

static int openAt(const char* symbol, int dir, const char* path, int flags, int mode)
{
    int (*next)(int, const char*, int, ...)
        = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, symbol);
    const int fd = next(dir, path, flags, mode);
    signalAfterCreating(path, flags, fd);
    return fd;
}

int open(const char* path, int flags, ...)
{
    va_list args;
    int mode = 0;
    va_start(args, flags);
    if (takesMode(flags))
        mode = va_arg(args, int);
    va_end(args);
    return openNamed("open", path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    int mode = 0;
    va_start(args, flags);
    if (takesMode(flags))
        mode = va_arg(args, int);
    va_end(args);
    return openNamed("open64", path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    int mode = 0;
    va_start(args, flags);
    if (takesMode(flags))
        mode = va_arg(args, int);
    va_end(args);
    return openAt("openat", dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list args;
    int mode = 0;
    va_start(args, flags);
    if (takesMode(flags))
        mode = va_arg(args, int);
    va_end(args);
    return openAt("openat64", dir, path, flags, mode);
}
