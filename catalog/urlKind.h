// What a catalogue URL or reply is: a command, a local file, an address the
// installation left unset, an HTML error page; and whether a configuration
// entry may use it.
#ifndef QUIRAN_CATALOG_URLKIND_H
#define QUIRAN_CATALOG_URLKIND_H

#include <string>

class CatalogInfoEntry;

// The url of a built-in entry whose server the installation did not set.
extern const char kNoServerUrl[];

bool isFileUrl(const char* url);
// Neither "http:" nor "file:": run as a shell command when allowed.
bool isCommandUrl(const char* url);
bool isNoServerUrl(const char* url);

// True for "text/html" with any parameters, in any letter case.
bool isHtmlType(const char* contentType);

// 0 when entry e may fetch url; otherwise 1 after a report that names the
// entry and says why: commands need an entry read from local configuration
// files all the way up (the local-origin mark), local files an entry read
// without the network, and an unset server address is no URL at all.
// urlTemplate, when given, is what url was expanded from.
int checkEntryUrl(const CatalogInfoEntry* e, const char* url, const char* urlTemplate = nullptr);

// Reports what + path as refused for an entry with the remote-origin mark,
// naming the entry; returns 1.
int refuseLocalFile(const CatalogInfoEntry* e, const char* what, const char* path);

#endif
