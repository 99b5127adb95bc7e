/* Reference-counted memory areas: heap blocks, System V shared memory
 * segments and memory-mapped files.
 *
 * A Mem is a small handle on a MemRep (the area). Copying a handle shares
 * the area; the area is released with its last handle. Shared segments and
 * mapped files are kept in a process-wide registry of at most
 * MEM_MAX_AREAS areas, so that asking again for the same segment id or the
 * same file name (compared byte for byte) shares the area already made.
 * An owned file or segment is removed from the system when its area is
 * released (or earlier by Mem::cleanup), and only by the process that made
 * the area: a child forked from it leaves them to the parent. An owned
 * file is removed from the folder it was made in (held open by the area,
 * close-on-exec), and only while its name there still leads to the very
 * file the area made: a change of working folder, a path past the system's
 * limit or a renamed folder does not matter, and another file or link put
 * under the name since is never removed.
 *
 * Failures are reported once through the error functions and leave a
 * non-zero status() in the area; a handle on a failed area is still valid
 * (no data address) and dropping it frees the area. Segments this process
 * makes are readable and writable by its own user only. Files of 2 GiB or
 * more cannot be mapped (sizes are 32-bit).
 *
 * Typical use:
 *     Mem m(filename, 0);          // whole file, read-only
 *     if (m.status() != 0) return 1;   // already reported
 *     use(m.ptr(), m.size());
 *
 * Not thread safe: the registry is a plain process-wide table.
 */
#ifndef QUIRAN_MEM_H
#define QUIRAN_MEM_H

#include <sys/types.h>

#include <string>

class Mem_Map;

/* Most shared segments and mapped files registered at once. */
const int MEM_MAX_AREAS = 255;

/* Options of a mapped file. */
enum {
    MEM_MAP_WRITE = 1, // open and map read-write
    MEM_MAP_PRIVATE = 2 // changes are not written back to the file
};

class MemRep {
public:
    /* Empty area: size 0, no address, status 0. */
    MemRep();

    /* New owned area of size bytes: a heap block when useShm is 0, else a
     * new private shared segment. A size of 0 or less gives an empty area. */
    MemRep(int size, int useShm, int verbose);

    /* The existing shared segment shmId, of at least size bytes, attached
     * read-write when owner is set, read-only otherwise. */
    MemRep(int size, int owner, int shmId, int verbose);

    /* The file mapped with the open flags, protection and sharing given (as
     * open and mmap take them); nbytes -1 maps the whole file, a larger
     * count first extends the file. */
    MemRep(
        const char* filename, int flags, int prot, int share, int nbytes, int owner, int verbose);

    /* Releases the area: unregisters it, removes an owned file or segment,
     * unmaps, detaches or frees the memory. */
    ~MemRep();

    MemRep(const MemRep&) = delete;
    MemRep& operator=(const MemRep&) = delete;

    /* The name of the mapped file, whatever the argument; none for the
     * other kinds. */
    const char* filename(int = 0) const;

    /* Unmaps a mapped file held by at most one handle; the area stays
     * registered with no address. */
    void unmap();

    /* Maps a mapped-file area again with the options given; 0 or 1. */
    int remap(int options, int nbytes);

    int size() const { return size_; }
    int owner() const { return owner_; }
    int refcnt() const { return refcnt_; }
    void* ptr() const { return ptr_; }
    int shmId() const { return shmId_; }
    int semNum() const { return semNum_; }
    int semId() const { return semId_; }
    int options() const { return options_; }
    int status() const { return status_; }
    int verbose() const { return verbose_; }
    const Mem_Map* map() const { return m_map_; }

    /* Number of areas in the registry. */
    static int registered() { return shmCount_; }

private:
    friend class Mem;
    friend MemRep* findMemRep(int shmId);
    friend MemRep* findMemRep(const char* filename);

    void init();
    bool fitsInSize() const;
    static void mapFlags(int options, int* flags, int* prot, int* share);
    void enter();
    void leave();
    void releaseSegment();
    void releaseFile();
    void rememberIdentity();
    bool holdFolder(const char* filename);
    void closeFolder();
    void removeFile();
    bool removesHere() const;

    static bool registryFull() { return shmCount_ >= MEM_MAX_AREAS; }

    int size_;
    int owner_;
    int refcnt_;
    void* ptr_;
    int shmId_;
    int semNum_;
    int semId_;
    int options_;
    int status_;
    int verbose_;
    Mem_Map* m_map_;
    // The process that made the area: only it removes the file or segment.
    pid_t maker_;
    // An owned file: its folder (held open), its name there and its
    // identity, as the area made it.
    int folder_;
    std::string base_;
    dev_t fileDev_;
    ino_t fileIno_;
    bool fileKnown_;

    static MemRep* shmObjs_[MEM_MAX_AREAS];
    static int shmCount_;
};

/* The registered area of segment shmId, or none. */
MemRep* findMemRep(int shmId);

/* The registered mapped-file area of that name, mapped again (read-only,
 * shared, whole file) when it was unmapped; none when there is none or the
 * new mapping fails. */
MemRep* findMemRep(const char* filename);

class Mem {
public:
    /* An empty area. */
    Mem();

    /* Shares the registered area of segment shmId, else attaches it. */
    Mem(int size, int shmId, int owner, int verbose);

    /* The same; a newly made area also records the semaphore (set id
     * semId, number semNum) that its owner resets on release. */
    Mem(int size, int shmId, int owner, int verbose, int semNum, int semId);

    /* Shares the registered area of the file, else maps the whole file
     * read-only and shared, not owned. */
    Mem(const char* filename, int verbose);

    /* The same with options (MEM_MAP_WRITE, MEM_MAP_PRIVATE). */
    Mem(const char* filename, int options, int verbose);

    /* Creates the file with size bytes and maps it read-write and shared.
     * An existing file of that name is removed first, unless it is mapped
     * already: then its area is shared and a warning reported. */
    Mem(int size, const char* filename, int owner, int verbose);

    Mem(const Mem& other);
    Mem& operator=(const Mem& other);
    ~Mem();

    /* Start of the handle's data; none when the area has no address. */
    void* ptr() const;
    /* Bytes in the whole area. */
    int size() const { return rep_->size(); }
    /* Bytes of the handle's data. */
    int length() const { return length_ != 0 ? length_ : rep_->size() - offset_; }
    int offset() const { return offset_; }
    int status() const { return rep_->status(); }
    const MemRep* rep() const { return rep_; }

    /* Moves the handle's data into a new shared segment (flag 1) or heap
     * block (flag 0); 0 when done or nothing to do, else non-zero. */
    int shared(int flag);

    /* Removes the files and segments of all owned registered areas, which
     * stay mapped and attached but are no longer owned. */
    static void cleanup();

private:
    static MemRep* shareFound(MemRep* found);
    void drop();

    MemRep* rep_;
    int offset_;
    int length_;
};

/* Mem::cleanup, then ends the process at once with status 0 (a signal
 * handler). */
void Mem_cleanup(int sig);

#endif
