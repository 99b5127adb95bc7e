// The Compress class: the compression library's methods behind an enum,
// with failures reported through the error functions.
#include "Compress.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Mem.h"
#include "error.h"
#include "fdIo.h"
#include "fileReplace.h"
#include "press.h"

namespace {

const char* const types_[] = {"NONE", "UCMP", "HCMP", "ULDA", "GZIP"};
const int kTypeCount = sizeof types_ / sizeof types_[0];
const size_t kCopyBlock = 8192;

int compress_error(int compressFlag)
{
    return error(
        compressFlag ? "could not compress data: " : "could not decompress data: ", pr_msg, 0);
}

// Each conversion starts with no texts, so that its report names its own
// failure only: texts left by earlier calls would fill pr_msg and push the
// new ones out.
int convert_descriptors(int fdIn, int fdOut, const char* type, int compressFlag)
{
    msg_clear(pr_msg);
    return compressFlag ? press_f2f(fdIn, fdOut, type) : unpress_f2f(fdIn, fdOut, type);
}

int convert_memory(
    const char* in, int inSize, char** out, int* outSize, const char* type, int compressFlag)
{
    msg_clear(pr_msg);
    return compressFlag ? press_m2m(in, inSize, out, outSize, type)
                        : unpress_m2m(in, inSize, out, outSize, type);
}

bool valid(Compress::CompressType type)
{
    return type >= 0 && type < kTypeCount;
}

int bad_type(Compress::CompressType type)
{
    return error(
        "invalid compression type: ", std::to_string(static_cast<int>(type)).c_str(), EINVAL);
}

std::string descriptor_name(int fd)
{
    return "descriptor " + std::to_string(fd);
}

int copy_descriptors(int fdIn, int fdOut)
{
    char block[kCopyBlock];
    for (;;) {
        ssize_t got = readFull(fdIn, block, sizeof block);
        if (got < 0)
            return sys_error("error reading file: ", descriptor_name(fdIn).c_str());
        if (got == 0)
            return 0;
        if (!writeAll(fdOut, block, static_cast<size_t>(got)))
            return sys_error("error writing file: ", descriptor_name(fdOut).c_str());
    }
}

// Closes a descriptor that was written; a failed close can mean lost data.
bool close_written(int fd)
{
    return close(fd) == 0;
}

int32_t capacity_hint(int size, int compressFlag)
{
    int64_t hint = compressFlag ? static_cast<int64_t>(size) / 2 : static_cast<int64_t>(size) * 2;
    return hint > INT32_MAX ? INT32_MAX : static_cast<int32_t>(hint);
}

// Converts the mapped file inFile into fdOut, which it closes.
int convert_mapped(
    const char* inFile, int fdOut, const char* outFile, const char* type, int compressFlag)
{
    Mem area(inFile, 0);
    if (area.status() != 0) {
        close(fdOut);
        return 1;
    }
    char* out = nullptr;
    int size = capacity_hint(area.size(), compressFlag);
    const char* in = static_cast<const char*>(area.ptr());
    int result = convert_memory(in, area.size(), &out, &size, type, compressFlag);
    if (result != 0) {
        close(fdOut);
        return compress_error(compressFlag);
    }
    bool written = writeAll(fdOut, out, static_cast<size_t>(size));
    int saved = errno;
    free(out);
    bool closed = close_written(fdOut);
    if (!written)
        errno = saved;
    if (!written || !closed)
        return sys_error("error writing file: ", outFile);
    return 0;
}

// Converts inFile into fdOut through the descriptor forms; closes fdOut.
int convert_streamed(
    const char* inFile, int fdOut, const char* outFile, const char* type, int compressFlag)
{
    int fdIn = open(inFile, O_RDONLY | O_CLOEXEC);
    if (fdIn < 0) {
        int saved = errno;
        close(fdOut);
        errno = saved;
        return sys_error("can't open file: ", inFile);
    }
    int result = convert_descriptors(fdIn, fdOut, type, compressFlag);
    close(fdIn);
    bool closed = close_written(fdOut);
    if (result != 0)
        return compress_error(compressFlag);
    if (!closed)
        return sys_error("error writing file: ", outFile);
    return 0;
}

int convert_into(const char* inFile, int fdOut, const char* outFile, const char* type,
    int compressFlag, int mmapFlag)
{
    if (mmapFlag)
        return convert_mapped(inFile, fdOut, outFile, type, compressFlag);
    return convert_streamed(inFile, fdOut, outFile, type, compressFlag);
}

void close_keeping_errno(int fd)
{
    int saved = errno;
    close(fd);
    errno = saved;
}

// Opens outFile for writing, empty, unless it is inFile under another name
// (or the same): truncating it would destroy the input before it is read.
// The descriptor, or -1 after the report.
int open_output(const char* inFile, const char* outFile)
{
    int fdOut = open(outFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fdOut < 0) {
        sys_error("can't create output file: ", outFile);
        return -1;
    }
    struct stat in;
    struct stat out;
    if (fstat(fdOut, &out) != 0) {
        close_keeping_errno(fdOut);
        sys_error("can't create output file: ", outFile);
        return -1;
    }
    if (stat(inFile, &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
        close(fdOut);
        error("input and output are the same file: ", outFile, EINVAL);
        return -1;
    }
    // Devices and pipes have nothing to truncate.
    if (S_ISREG(out.st_mode) && ftruncate(fdOut, 0) != 0) {
        close_keeping_errno(fdOut);
        sys_error("can't create output file: ", outFile);
        return -1;
    }
    return fdOut;
}

} // namespace

int Compress::compress(int fdIn, int fdOut, CompressType type, int compressFlag)
{
    if (!valid(type))
        return bad_type(type);
    if (type == COMPRESS_NONE)
        return copy_descriptors(fdIn, fdOut);
    int result = convert_descriptors(fdIn, fdOut, types_[type], compressFlag);
    return result != 0 ? compress_error(compressFlag) : 0;
}

int Compress::compress(
    const char* inFile, const char* outFile, CompressType type, int compressFlag, int mmapFlag)
{
    if (!valid(type))
        return bad_type(type);
    if (type == COMPRESS_NONE)
        return 0;
    int fdOut = open_output(inFile, outFile);
    if (fdOut < 0)
        return 1;
    return convert_into(inFile, fdOut, outFile, types_[type], compressFlag, mmapFlag);
}

int Compress::compress(const char* file, CompressType type, int compressFlag, int mmapFlag)
{
    if (!valid(type))
        return bad_type(type);
    if (type == COMPRESS_NONE)
        return 0;
    // The result replaces the file's target with the file's identity; the
    // file is read to the end before anything is put in place.
    FileReplacement replacement;
    if (!replacement.open(file))
        return sys_error("can't create output file: ", file);
    int fdOut = fcntl(replacement.fd(), F_DUPFD_CLOEXEC, 0);
    if (fdOut < 0)
        return sys_error("can't create output file: ", file);
    int result = convert_into(file, fdOut, file, types_[type], compressFlag, mmapFlag);
    if (result != 0)
        return result;
    if (!replacement.commit())
        return sys_error("rename failed for: ", file);
    return 0;
}

int Compress::compress(
    const char* inBuf, int inSize, char*& outBuf, int& outSize, CompressType type, int compressFlag)
{
    if (!valid(type))
        return bad_type(type);
    if (type == COMPRESS_NONE)
        return 0;
    int result = convert_memory(inBuf, inSize, &outBuf, &outSize, types_[type], compressFlag);
    return result != 0 ? compress_error(compressFlag) : 0;
}

int Compress::set_options(CompressType type, int value1, int value2)
{
    if (type == COMPRESS_HCOMP)
        press_setopt("HCMP", 0, value2, value1, "fits", 0, 0);
    else if (type == COMPRESS_GZIP)
        press_setopt("GZIP", 0, value1);
    return 0;
}
