// The auth file of the HTTP client: lines "server:realm:credential".
#ifndef QUIRAN_AUTH_FILE_H
#define QUIRAN_AUTH_FILE_H

#include <string>

// path with a leading '~' replaced by $HOME (by nothing when HOME is unset).
std::string expandHome(const char* path);

// The credential of the first line that begins with key ("server:realm:").
// False when there is none or the file cannot be read; reading stops at a
// line of 1024 or more characters. The file is never created.
bool lookupAuthFile(const std::string& path, const std::string& key, std::string& credential);

// Replaces the file by one that keeps, in order, every line not beginning
// with key, then newLine; mode 0600. The file is replaced as a whole
// (fileReplace.h: a symbolic link stays and its target is rewritten), so a
// failure leaves the old file whole. An existing file is read as the
// lookup reads it: one that is no regular file, or holds a line of 1024 or
// more characters, is refused. 0, or 1 after a report.
int rewriteAuthFile(const std::string& path, const std::string& key, const std::string& newLine);

#endif
