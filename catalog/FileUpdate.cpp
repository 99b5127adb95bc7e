// Whole-file rewrite through a temporary file, a backup link and a rename.
#include "FileUpdate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "error.h"
#include "inputFile.h"

FileUpdate::FileUpdate(const char* file)
    : file_(file)
    , tmp_(file_ + ".TMP")
    , bak_(file_ + ".BAK")
    , created_(false)
    , committed_(false)
{
}

FileUpdate::~FileUpdate()
{
    out_.reset();
    if (created_ && !committed_)
        unlink(tmp_.c_str());
}

int FileUpdate::open()
{
    if (openInputFile(file_.c_str(), in_) != 0)
        return 1;
    struct stat st;
    if (stat(file_.c_str(), &st) != 0)
        return sys_error("can't open file: ", file_.c_str());
    // Exclusive: never write through a link or over another update's file.
    int fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return sys_error("can't open file: ", tmp_.c_str());
    created_ = true;
    out_.reset(new FdOutStream(fd));
    if (fchmod(fd, st.st_mode & 0777) != 0)
        return sys_error("can't set the permissions of file: ", tmp_.c_str());
    return 0;
}

int FileUpdate::commit()
{
    if (in_.bad())
        return error("can't read file: ", file_.c_str());
    if (out_->finish(true) != 0)
        return sys_error("can't write file: ", tmp_.c_str());
    in_.close();

    if (unlink(bak_.c_str()) != 0 && errno != ENOENT)
        return sys_error("can't rename file to file.BAK for: ", file_.c_str());
    if (link(file_.c_str(), bak_.c_str()) != 0) {
        // A file system without hard links: move the file aside instead.
        bool noLinks = errno == EPERM || errno == EOPNOTSUPP;
        if (!noLinks || std::rename(file_.c_str(), bak_.c_str()) != 0)
            return sys_error("can't rename file to file.BAK for: ", file_.c_str());
    }
    if (std::rename(tmp_.c_str(), file_.c_str()) != 0)
        return sys_error("can't rename file.TMP to file for: ", file_.c_str());
    committed_ = true;
    return 0;
}
