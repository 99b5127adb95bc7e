// What a catalogue URL or reply is, and whether an entry may use it.
#include "urlKind.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "CatalogInfoEntry.h"
#include "error.h"
#include "passwordMask.h"

// isNoServerUrl compares a URL's start against this text, so any URL that begins with it is
// treated as having no server.
const char kNoServerUrl[] = "noserver:";

namespace {

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

std::string entryName(const CatalogInfoEntry* e)
{
    // The long name is preferred and the short name is the fallback; both null gives an empty
    // name, so the reports can still be built.
    const char* name = e->longName() != nullptr ? e->longName() : e->shortName();
    return name != nullptr ? name : "";
}

} // namespace

bool isFileUrl(const char* url)
{
    return startsWith(url, "file:");
}

bool isCommandUrl(const char* url)
{
    // A no-server URL also counts as a command here.
    return !startsWith(url, "http:") && !isFileUrl(url);
}

bool isNoServerUrl(const char* url)
{
    return startsWith(url, kNoServerUrl);
}

bool isHtmlType(const char* contentType)
{
    if (contentType == nullptr)
        return false;
    const char* p = contentType;
    while (*p == ' ' || *p == '\t')
        ++p;
    // The length of "text/html" without its terminating zero.
    const size_t n = sizeof "text/html" - 1;
    if (strncasecmp(p, "text/html", n) != 0)
        return false;
    p += n;
    while (*p == ' ' || *p == '\t')
        ++p;
    // For example, " Text/HTML ; charset=x" passes, but "text/htmlx" fails because 'x' follows the
    // type.
    return *p == '\0' || *p == ';';
}

int checkEntryUrl(const CatalogInfoEntry* e, const char* url, const char* urlTemplate)
{
    // The template decides how values were written into the URL, the URL
    // what is fetched: both must pass.
    const char* t = urlTemplate != nullptr ? urlTemplate : url;
    const std::string name = entryName(e);
    // This must come before the command test: a no-server URL is also a command URL, and would
    // otherwise get the wrong report.
    if (isNoServerUrl(url) || isNoServerUrl(t))
        return error("no server is configured for ", ("'" + name + "'").c_str());
    if ((isCommandUrl(url) || isCommandUrl(t)) && !e->localOrigin())
        return error("invalid HTTP URL: ",
            (maskPassword(url) + " ('" + name + "' was not read from a local configuration file)")
                .c_str());
    if ((isFileUrl(url) || isFileUrl(t)) && e->remoteOrigin())
        return refuseLocalFile(e, "local file refused: ", url);
    return 0;
}

int refuseLocalFile(const CatalogInfoEntry* e, const char* what, const char* path)
{
    // Only the masked path is reported, so a password in the URL stays out of the message.
    return error(what,
        (maskPassword(path) + " ('" + entryName(e)
            + "' comes from a configuration not read from a local file)")
            .c_str());
}
