#include "Mem_Map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "error.h"

Mem_Map::Mem_Map()
    : addr_(nullptr)
    , length_(0)
    , fd_(-1)
    , status_(0)
    , own_fd_(0)
    , mapped_(false)
    , fdHeld_(false)
{
}

Mem_Map::Mem_Map(const char* filename, int nbytes, int flags, int mode, int prot, int share,
    void* addr, long offset)
    : Mem_Map()
{
    if (map(filename, nbytes, flags, mode, prot, share, addr, offset) != 0)
        status_ = 1;
}

Mem_Map::Mem_Map(int fd, int nbytes, int prot, int share, void* addr, long offset)
    : Mem_Map()
{
    if (map_it(fd, nbytes, prot, share, addr, offset) != 0)
        status_ = 1;
}

Mem_Map::~Mem_Map()
{
    close();
}

// Reports what failed for this file; errno survives the report, so a
// caller may add its own reason.
int Mem_Map::fail(const char* what)
{
    int saved = errno;
    error(what, filename_.c_str());
    errno = saved;
    return -1;
}

int Mem_Map::failSys(const char* what)
{
    int saved = errno;
    sys_error(what, filename_.c_str());
    errno = saved;
    return -1;
}

int Mem_Map::open(const char* filename, int flags, int mode)
{
    std::string name = filename != nullptr ? filename : "";
    close();
    filename_ = name;
    // Opening a FIFO would wait for a writer; without waiting, map_it
    // refuses what is no regular file. Regular files ignore the flag. No
    // program run from here needs the descriptor.
    fd_ = ::open(filename_.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd_ < 0) {
        own_fd_ = 0;
        return failSys("open failed for: ");
    }
    own_fd_ = 1;
    fdHeld_ = true;
    return 0;
}

int Mem_Map::map(const char* filename, int nbytes, int flags, int mode, int prot, int share,
    void* addr, long offset)
{
    if (open(filename, flags, mode) != 0)
        return -1;
    return map_it(fd_, nbytes, prot, share, addr, offset);
}

int Mem_Map::map_it(int fd, int nbytes, int prot, int share, void* addr, long offset)
{
    if (fd != fd_) {
        close();
        own_fd_ = 0; // a descriptor given by the caller stays the caller's
    } else {
        unmap();
    }
    fd_ = fd;
    fdHeld_ = true;
    addr_ = addr;

    struct stat st;
    if (fstat(fd, &st) != 0)
        return failSys("fstat failed for: ");
    if (!S_ISREG(st.st_mode))
        return fail("not a regular file: ");

    // An offset that is not on a page boundary would map other bytes than
    // asked for.
    if (offset < 0 || offset % MEM_MAP_PAGESIZE != 0)
        return fail("mmap offset is not a multiple of the page size for: ");

    long fileSize = st.st_size;
    long wanted = nbytes > 0 ? nbytes : 0;
    if (fileSize < wanted) {
        struct statvfs vfs;
        if (fstatvfs(fd, &vfs) != 0)
            return failSys("fstatvfs failed for: ");
        unsigned long frag = vfs.f_frsize;
        if (frag != 0) {
            unsigned long need = (static_cast<unsigned long>(wanted - fileSize) + frag) / frag;
            if (vfs.f_bavail < need)
                return fail("DISK FULL: can't create mmap file: ");
        }
        // One byte at the new end: blocks are allocated only as the
        // mapping is written.
        const char zero = 0;
        if (lseek(fd, wanted - 1, SEEK_SET) < 0 || write(fd, &zero, 1) != 1
            || lseek(fd, 0, SEEK_SET) < 0)
            return failSys("write/seek failed for: ");
        fileSize = wanted;
    }

    if (fileSize == 0)
        return fail("can't map zero length file: ");
    if (offset >= fileSize)
        return fail("mmap offset is past the end of file: ");
    length_ = fileSize - offset;

    addr_ = mmap(addr, static_cast<size_t>(length_), prot, share, fd, offset);
    if (addr_ == MAP_FAILED)
        return failSys("mmap failed for: ");
    mapped_ = true;
    return 0;
}

void Mem_Map::unmap()
{
    if (mapped_)
        munmap(addr_, static_cast<size_t>(length_));
    mapped_ = false;
}

int Mem_Map::close()
{
    unmap();
    int result = 0;
    if (fdHeld_ && own_fd_)
        result = ::close(fd_);
    fdHeld_ = false;
    return result;
}

int Mem_Map::remove()
{
    // A descriptor already closed may belong to another file by now.
    if (fdHeld_)
        (void)!ftruncate(fd_, 0);
    close();
    if (filename_.empty())
        return 0;
    return unlink(filename_.c_str());
}
