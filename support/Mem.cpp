/*
 * Gives handles on reference-counted MemRep areas. Each constructor first asks the registry for an
 * area with the same segment id or file name. shareFound adds the new handle to a found area;
 * otherwise a new MemRep is made, which starts with a count of 1. Copying and assigning a handle
 * share the area, and drop deletes the area with its last handle. shared moves the handle's bytes
 * into a fresh area, and cleanup removes owned files and segments ahead of release.
 */
#include "Mem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstring>

#include "Mem_Map.h"
#include "error.h"

// A registered area gains the new handle; otherwise the constructor makes
// one.
MemRep* Mem::shareFound(MemRep* found)
{
    if (found != nullptr)
        found->refcnt_++;
    return found;
}

Mem::Mem()
    : rep_(new MemRep())
    , offset_(0)
    , length_(0)
{
}

Mem::Mem(int size, int shmId, int owner, int verbose)
    : rep_(shareFound(findMemRep(shmId)))
    , offset_(0)
    , length_(0)
{
    // size and owner only matter for a new area; a registered segment is shared as it stands.
    if (rep_ == nullptr)
        rep_ = new MemRep(size, owner, shmId, verbose);
}

Mem::Mem(int size, int shmId, int owner, int verbose, int semNum, int semId)
    : rep_(shareFound(findMemRep(shmId)))
    , offset_(0)
    , length_(0)
{
    if (rep_ == nullptr) {
        rep_ = new MemRep(size, owner, shmId, verbose);
        // The semaphore is recorded only on a new area, so a shared area keeps its own.
        rep_->semNum_ = semNum;
        rep_->semId_ = semId;
    }
}

Mem::Mem(const char* filename, int verbose)
    : rep_(shareFound(findMemRep(filename)))
    , offset_(0)
    , length_(0)
{
    if (rep_ == nullptr)
        rep_ = new MemRep(filename, O_RDONLY, PROT_READ, MAP_SHARED, -1, 0, verbose);
}

Mem::Mem(const char* filename, int options, int verbose)
    : rep_(shareFound(findMemRep(filename)))
    , offset_(0)
    , length_(0)
{
    if (rep_ != nullptr)
        return;
    int flags, prot, sharing;
    MemRep::mapFlags(options, &flags, &prot, &sharing);
    rep_ = new MemRep(filename, flags, prot, sharing, -1, 0, verbose);
    rep_->options_ = options;
}

Mem::Mem(int size, const char* filename, int owner, int verbose)
    : rep_(shareFound(findMemRep(filename)))
    , offset_(0)
    , length_(0)
{
    if (rep_ != nullptr) {
        // The area already registered stays shared and the file is not made again.
        fmt_error("warning: file %s already exists and is already mmapped!", filename);
        return;
    }
    // The old file goes only when the new one can be registered; the new
    // one is created exclusively, so a link planted in between is not
    // followed.
    if (filename != nullptr && !MemRep::registryFull())
        unlink(filename);
    rep_ = new MemRep(filename, O_RDWR | O_CREAT | O_EXCL, PROT_READ | PROT_WRITE, MAP_SHARED, size,
        owner, verbose);
}

Mem::Mem(const Mem& other)
    : rep_(other.rep_)
    , offset_(other.offset_)
    , length_(other.length_)
{
    rep_->refcnt_++;
}

Mem& Mem::operator=(const Mem& other)
{
    // other may be this handle itself.
    MemRep* rep = other.rep_;
    int offset = other.offset_;
    int length = other.length_;
    // Counting up before drop keeps the area alive on self-assignment: a count of 1 goes to 2,
    // then back to 1.
    rep->refcnt_++;
    drop();
    rep_ = rep;
    offset_ = offset;
    length_ = length;
    return *this;
}

Mem::~Mem()
{
    drop();
}

void Mem::drop()
{
    // drop leaves rep_ null, so the handle must be given an area again before any other use.
    if (--rep_->refcnt_ <= 0)
        delete rep_;
    rep_ = nullptr;
}

void* Mem::ptr() const
{
    if (rep_->ptr() == nullptr)
        return nullptr;
    return static_cast<char*>(rep_->ptr()) + offset_;
}

int Mem::shared(int flag)
{
    bool isSegment = rep_->shmId() >= 0;
    // Nothing is done when the area is already of the kind asked for. A mapped file is no segment,
    // so flag 0 leaves it as it is.
    if ((flag == 1 && isSegment) || (flag == 0 && !isSegment))
        return 0;

    int len = length();
    // A failed or unmapped area has nothing to copy from.
    if (status() != 0 || (len > 0 && ptr() == nullptr))
        return error("can't copy a memory area that has no data");

    MemRep* fresh = new MemRep(len, flag, rep_->verbose());
    if (fresh->status() != 0) {
        int status = fresh->status();
        delete fresh;
        return status;
    }
    if (len > 0)
        std::memcpy(fresh->ptr(), ptr(), static_cast<size_t>(len));
    // The old area is dropped only after the copy is made. A length_ of 0 makes the handle cover
    // the whole fresh area.
    drop();
    rep_ = fresh;
    offset_ = 0;
    length_ = 0;
    return 0;
}

void Mem::cleanup()
{
    for (int i = 0; i < MemRep::shmCount_; i++) {
        MemRep* rep = MemRep::shmObjs_[i];
        if (!rep->removesHere() || rep->status_ != 0)
            continue;
        if (rep->m_map_ != nullptr)
            rep->removeFile();
        else if (rep->shmId_ >= 0)
            shmctl(rep->shmId_, IPC_RMID, nullptr);
        // Clearing owner_ keeps a later release from removing the file or segment again.
        rep->owner_ = 0;
    }
}

void Mem_cleanup(int)
{
    Mem::cleanup();
    // _exit skips destructors and exit handlers, as a signal handler must.
    _exit(0);
}
