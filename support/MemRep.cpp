#include "Mem.h"

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Mem_Map.h"
#include "error.h"
#include "util.h"

MemRep* MemRep::shmObjs_[MEM_MAX_AREAS];
int MemRep::shmCount_ = 0;

namespace {

// Files this process creates may be read and written by anyone the
// process's file-creation mask allows.
const int kFileMode = 0666;

// Segments this process makes: its own user only.
const int kSegmentMode = 0600;

int tooManyAreas()
{
    return error("too many shared memory segments");
}

} // namespace

// Open flags, protection and sharing of a mapped file's options.
void MemRep::mapFlags(int options, int* flags, int* prot, int* share)
{
    bool write = (options & MEM_MAP_WRITE) != 0;
    *flags = write ? O_RDWR : O_RDONLY;
    *prot = write ? (PROT_READ | PROT_WRITE) : PROT_READ;
    *share = (options & MEM_MAP_PRIVATE) != 0 ? MAP_PRIVATE : MAP_SHARED;
}

void MemRep::init()
{
    size_ = 0;
    owner_ = 0;
    refcnt_ = 1;
    ptr_ = nullptr;
    shmId_ = -1;
    semNum_ = 0;
    semId_ = -1;
    options_ = 0;
    status_ = 0;
    verbose_ = 0;
    m_map_ = nullptr;
    maker_ = getpid();
    folder_ = -1;
    base_.clear();
    fileDev_ = 0;
    fileIno_ = 0;
    fileKnown_ = false;
}

MemRep::MemRep()
{
    init();
}

MemRep::MemRep(int size, int useShm, int verbose)
{
    init();
    owner_ = 1;
    verbose_ = verbose;
    if (size <= 0)
        return;
    size_ = size;

    if (useShm == 0) {
        // Zeroed, so that nothing uninitialised can reach an output.
        ptr_ = std::calloc(static_cast<size_t>(size), 1);
        if (ptr_ == nullptr)
            status_ = error("out of memory");
        return;
    }

    if (registryFull()) {
        status_ = tooManyAreas();
        return;
    }
    int id = shmget(IPC_PRIVATE, static_cast<size_t>(size), IPC_CREAT | kSegmentMode);
    if (id < 0) {
        status_ = sys_error("error creating shared memory");
        return;
    }
    void* p = shmat(id, nullptr, 0);
    if (p == reinterpret_cast<void*>(-1)) {
        status_ = sys_error("error creating shared memory");
        shmctl(id, IPC_RMID, nullptr); // nobody else can reach it
        return;
    }
    ptr_ = p;
    shmId_ = id;
    enter();
}

MemRep::MemRep(int size, int owner, int shmId, int verbose)
{
    init();
    size_ = size;
    owner_ = owner;
    verbose_ = verbose;

    // A failed area stays no segment, so that releasing it cannot remove a
    // segment this process never attached.
    if (registryFull()) {
        status_ = tooManyAreas();
        return;
    }
    struct shmid_ds info;
    if (shmctl(shmId, IPC_STAT, &info) != 0) {
        status_ = sys_error("bad shared memory Id specified");
        return;
    }
    // A negative size is refused like one larger than any segment.
    if (size < 0 || info.shm_segsz < static_cast<size_t>(size)) {
        status_ = error("specified shared memory area is too small");
        return;
    }
    void* p = shmat(shmId, nullptr, owner != 0 ? 0 : SHM_RDONLY);
    if (p == reinterpret_cast<void*>(-1)) {
        status_ = sys_error("Invalid shared memory id specified");
        return;
    }
    ptr_ = p;
    shmId_ = shmId;
    enter();
}

MemRep::MemRep(
    const char* filename, int flags, int prot, int share, int nbytes, int owner, int verbose)
{
    init();
    owner_ = owner;
    verbose_ = verbose;

    if (registryFull()) {
        status_ = tooManyAreas();
        return;
    }
    if (filename == nullptr || *filename == '\0') {
        status_ = error("no file name specified for mmap");
        return;
    }
    if ((flags & O_CREAT) == 0) {
        if (access(filename, F_OK) != 0) {
            status_ = error("file does not exist: ", filename);
            return;
        }
        if (access(filename, R_OK) != 0) {
            status_ = error("file has no read permission: ", filename);
            return;
        }
        if ((flags & O_ACCMODE) == O_RDWR && access(filename, W_OK) != 0) {
            status_ = error("can't mmap read-only file for writing: ", filename);
            return;
        }
    }

    // Taken before the file may be made, so that nothing after it can fail
    // and leave the file behind.
    if (owner_ != 0 && !holdFolder(filename)) {
        status_ = sys_error("can't open the folder of: ", filename);
        owner_ = 0;
        return;
    }
    m_map_ = new Mem_Map(filename, nbytes, flags, kFileMode, prot, share, nullptr, 0);
    if (m_map_->status() != 0 || !fitsInSize()) {
        status_ = 1;
        m_map_->close();
        // A file this area made itself (exclusive creation succeeded) is
        // not left behind half made; any other file is not ours to remove.
        bool created = (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 && m_map_->fd() >= 0;
        if (created)
            unlink(filename);
        owner_ = 0;
        closeFolder();
        return;
    }
    size_ = static_cast<int>(m_map_->length());
    ptr_ = m_map_->addr();
    if (owner_ != 0)
        rememberIdentity();
    enter();
}

// Sizes are 32-bit: a mapping of 2 GiB or more is refused rather than
// given a wrong size.
bool MemRep::fitsInSize() const
{
    if (m_map_->length() <= INT_MAX)
        return true;
    error("file too large to map (2 GiB or more): ", m_map_->filename());
    return false;
}

MemRep::~MemRep()
{
    leave();
    if (m_map_ != nullptr)
        releaseFile();
    else if (shmId_ >= 0)
        releaseSegment();
    else
        std::free(ptr_);
    ptr_ = nullptr;
    m_map_ = nullptr;
    shmId_ = -1;
    size_ = 0;
    status_ = -1;
}

void MemRep::releaseFile()
{
    if (removesHere())
        removeFile();
    closeFolder();
    m_map_->close();
    delete m_map_;
}

// A forked child holds copies of its parent's areas; they stay the
// parent's to remove.
bool MemRep::removesHere() const
{
    return owner_ != 0 && maker_ == getpid();
}

// Called while the new mapping still holds its descriptor, so that the
// identity is that of the file mapped.
void MemRep::rememberIdentity()
{
    struct stat st;
    fileKnown_ = fstat(m_map_->fd(), &st) == 0;
    if (fileKnown_) {
        fileDev_ = st.st_dev;
        fileIno_ = st.st_ino;
    }
}

// The folder the file is made in, held open so that the file can be found
// there whatever the working folder or the length of the folder's path
// later; close-on-exec, as no program run from here needs it.
bool MemRep::holdFolder(const char* filename)
{
    const char* base = fileBasename(filename);
    std::string folder(filename, static_cast<size_t>(base - filename));
    if (folder.empty())
        folder = ".";
    base_ = base;
    folder_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return folder_ >= 0;
}

void MemRep::closeFolder()
{
    if (folder_ >= 0)
        close(folder_);
    folder_ = -1;
}

// Whatever else has the name by now (a file made anew under it, or a link)
// is not the area's to remove.
void MemRep::removeFile()
{
    struct stat st;
    if (fileKnown_ && folder_ >= 0 && fstatat(folder_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && st.st_dev == fileDev_ && st.st_ino == fileIno_)
        unlinkat(folder_, base_.c_str(), 0);
    closeFolder();
}

void MemRep::releaseSegment()
{
    if (removesHere()) {
        if (semId_ >= 0) {
            int value = semctl(semId_, semNum_, GETVAL);
            if (value > 0) {
                struct sembuf op;
                op.sem_num = static_cast<unsigned short>(semNum_);
                op.sem_op = static_cast<short>(-value);
                op.sem_flg = IPC_NOWAIT;
                semop(semId_, &op, 1);
            }
        }
        shmctl(shmId_, IPC_RMID, nullptr);
    }
    if (ptr_ != nullptr)
        shmdt(ptr_);
}

const char* MemRep::filename(int) const
{
    return m_map_ != nullptr ? m_map_->filename() : nullptr;
}

void MemRep::unmap()
{
    if (m_map_ == nullptr || refcnt_ > 1)
        return;
    m_map_->close();
    ptr_ = nullptr;
}

int MemRep::remap(int options, int nbytes)
{
    if (m_map_ == nullptr)
        return error("can't remap memory, not mapped");
    std::string name = m_map_->filename();
    int flags, prot, share;
    mapFlags(options, &flags, &prot, &share);
    m_map_->close();
    ptr_ = nullptr;
    if (m_map_->map(name.c_str(), nbytes, flags, kFileMode, prot, share, nullptr, 0) != 0)
        return sys_error("mmap failed for file: ", name.c_str());
    if (!fitsInSize()) {
        m_map_->close();
        return 1;
    }
    size_ = static_cast<int>(m_map_->length());
    ptr_ = m_map_->addr();
    options_ = options;
    return 0;
}

void MemRep::enter()
{
    shmObjs_[shmCount_++] = this;
}

void MemRep::leave()
{
    for (int i = 0; i < shmCount_; i++) {
        if (shmObjs_[i] == this) {
            for (int j = i + 1; j < shmCount_; j++)
                shmObjs_[j - 1] = shmObjs_[j];
            shmCount_--;
            return;
        }
    }
}

MemRep* findMemRep(int shmId)
{
    if (shmId < 0)
        return nullptr;
    for (int i = 0; i < MemRep::shmCount_; i++) {
        if (MemRep::shmObjs_[i]->shmId_ == shmId)
            return MemRep::shmObjs_[i];
    }
    return nullptr;
}

MemRep* findMemRep(const char* filename)
{
    if (filename == nullptr)
        return nullptr;
    for (int i = 0; i < MemRep::shmCount_; i++) {
        MemRep* rep = MemRep::shmObjs_[i];
        if (rep->m_map_ == nullptr || std::strcmp(rep->m_map_->filename(), filename) != 0)
            continue;
        if (rep->ptr_ != nullptr || rep->remap(0, -1) == 0)
            return rep;
        return nullptr;
    }
    return nullptr;
}
