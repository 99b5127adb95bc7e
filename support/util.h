/* String, file and socket helpers shared by the support and catalogue
 * libraries. Failures are reported through error.h unless stated.
 */
#ifndef QUIRAN_UTIL_H
#define QUIRAN_UTIL_H

#include <cstddef>

/* One block from new char*[]: n pointers followed by copies of the n
 * texts (a null text is copied as empty). Release it once with delete[]. */
char** copyArray(int n, const char* const* texts);

/* True for white space as the C locale has it: blank, tab, line feed,
 * vertical tab, form feed, carriage return. Other locales add none. */
inline bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/* Skips leading white space and overwrites trailing white space with
 * terminators; returns a pointer into text. */
char* stripWhiteSpace(char* text);

/* True when text begins with prefix (always for an empty prefix). */
bool startsWith(const char* text, const char* prefix);

/* Drops from the n bytes at data, for each zero byte, the zero byte and
 * the rest of its line up to the line feed (which stays): a zero byte ends
 * only its own line, as when the text is read line by line. Returns the
 * new count of bytes. */
size_t endLinesAtZeroBytes(char* data, size_t n);

/* Asks the system to back the whole pages of the n bytes at data with huge
 * pages where it can: a block of many megabytes then costs a few page
 * faults when first written instead of one per page. Only a hint; the
 * bytes stay as they are. */
void preferHugePages(void* data, size_t n);

/* The text after the first '.' of the last path component, or "". */
const char* fileSuffix(const char* path);

/* The text after the last '/', or the whole path. */
const char* fileBasename(const char* path);

/* Size in bytes, or -1 after a report (missing file, or a size beyond int). */
int fileSize(const char* path);

/* When path is a symbolic link whose target text fits in size - 1 bytes:
 * that text (one level) in buf, terminated. Otherwise path itself. Never
 * reports. */
const char* fileRealname(const char* path, char* buf, int size);

/* A relative path becomes the current directory, "/" and path in buf (at
 * most size bytes with the terminator), changed = 1. An absolute path
 * leaves buf untouched, changed = 0. Returns 0, or 1 after a report. */
int fileAbsPath(const char* path, char* buf, int size, int& changed);

/* Transfer n bytes, retrying interrupted calls. Return the count done (less
 * than n at end of file), or the failing call's negative result. */
int readUnbufferedBytes(int fd, char* buf, int n);
int writeUnbufferedBytes(int fd, const char* data, int n);

/* Reads one line a byte at a time into buf (size bytes with the
 * terminator); the newline, if read, is kept. Returns the number of
 * characters stored when a newline ended the line, one more than that when
 * end of file or the size ended it, 0 at end of file before any character
 * (buf untouched), -1 on a read error (buf not terminated). */
int readUnbufferedLine(int fd, char* buf, int size);

/* Writes text and a newline; the byte count, or a negative result on
 * failure. */
int writeUnbufferedLine(int fd, const char* text);

/* TCP connection to port on the loopback address. 0, or 1 after a report
 * with fd = -1. */
int localSockConnect(int& fd, int port);

/* TCP socket listening on port of the loopback address (port 0: the system
 * chooses and port is set to its choice). 0, or 1 after a report; a socket
 * already made stays open in fd. */
int localSockListen(int& fd, int& port);

#endif
