// Whole transfers on descriptors: a call cut short by a signal is retried
// and a partial transfer is carried on, so callers see all or a failure.
#ifndef QUIRAN_FD_IO_H
#define QUIRAN_FD_IO_H

#include <cstddef>
#include <sys/types.h>

// Writes all n bytes of data: true, or false with errno from the failing
// call (some bytes may have been written).
bool writeAll(int fd, const void* data, size_t n);

// Reads until n bytes are in buf or the end of the input: the count read
// (less than n only at the end), or -1 with errno from the failing call.
ssize_t readFull(int fd, void* buf, size_t n);

#endif
