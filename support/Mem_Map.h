/* Mem_Map: one file mapped into memory with mmap.
 *
 * Opens a file by name (or takes a caller's descriptor), makes it at least
 * as long as asked (a short file is extended by one byte at its new end,
 * after checking the file system has room), maps it and keeps what is
 * needed to unmap and close it again. Failures are reported through the
 * error functions and leave status() at 1 when made by a constructor; the
 * operations called directly return -1.
 *
 * nbytes: -1 maps the file with its own length; otherwise the least file
 * length (a shorter file is extended, a longer one mapped whole).
 * offset: where the mapping starts in the file; it must be a multiple of
 * the page size, and the mapping covers the file from there to its end.
 */
#ifndef QUIRAN_MEM_MAP_H
#define QUIRAN_MEM_MAP_H

#include <string>

/* Bytes in a page of a mapping. */
const long MEM_MAP_PAGESIZE = 4096;

/* n bytes rounded up to a whole number of pages. */
inline long round_to_pagesize(long n)
{
    return (n + MEM_MAP_PAGESIZE - 1) & ~(MEM_MAP_PAGESIZE - 1);
}

class Mem_Map {
public:
    /* Empty: nothing mapped, no descriptor. */
    Mem_Map();

    /* Opens the file by name and maps it (see map). */
    Mem_Map(const char* filename, int nbytes, int flags, int mode, int prot, int share, void* addr,
        long offset);

    /* Maps the caller's descriptor, which stays the caller's: it is never
     * closed here. The name is empty. */
    Mem_Map(int fd, int nbytes, int prot, int share, void* addr, long offset);

    ~Mem_Map();

    Mem_Map(const Mem_Map&) = delete;
    Mem_Map& operator=(const Mem_Map&) = delete;

    /* Closes what the object held, keeps the name and opens the file; 0,
     * or -1 after a report. */
    int open(const char* filename, int flags, int mode);

    /* open, then map_it on the new descriptor; 0 or -1. */
    int map(const char* filename, int nbytes, int flags, int mode, int prot, int share, void* addr,
        long offset);

    /* Extends the descriptor's file when shorter than nbytes, then maps it;
     * 0 or -1. */
    int map_it(int fd, int nbytes, int prot, int share, void* addr, long offset);

    /* Unmaps and closes the object's own descriptor; the result of that
     * close, else 0. A second call does nothing and returns 0. */
    int close();

    /* Truncates the file to length 0, closes, and removes the file by name;
     * the result of the removal, or 0 without a name. */
    int remove();

    void dump() const { }

    /* Start of the mapping: none before one is made, MAP_FAILED after a
     * failed mapping call. Kept after close. */
    void* addr() const { return addr_; }
    const char* filename() const { return filename_.c_str(); }
    /* Bytes mapped. */
    long length() const { return length_; }
    int fd() const { return fd_; }
    int status() const { return status_; }
    int own_fd() const { return own_fd_; }
    /* Whether the mapping is in place (made and not closed). */
    bool mapped() const { return mapped_; }

private:
    void unmap();
    int fail(const char* what);
    int failSys(const char* what);

    void* addr_;
    std::string filename_;
    long length_;
    int fd_;
    int status_;
    int own_fd_;
    bool mapped_; // the mapping is ours to remove
    bool fdHeld_; // fd_ is still open as far as this object knows
};

#endif
