// HTTP client: Basic authorisation from the auth file.
#include "HTTP.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "authFile.h"
#include "base64.h"
#include "error.h"
#include "httpUrl.h"

std::optional<std::string> HTTP::auth_file_;
HTTP::Credential HTTP::auth_info_;

namespace {

const char* const default_auth_file_ = "~/.http_auth";

// The longest auth file line the lookup reads.
const size_t kAuthLineMax = 1023;

// server and realm must not break the "server:realm:credential" line.
bool fitsAuthLine(const char* text)
{
    return std::strpbrk(text, ":\n\r") == nullptr;
}

} // namespace

void HTTP::authFile(const char* path)
{
    if (path != nullptr)
        auth_file_ = expandHome(path);
    else
        auth_file_.reset();
}

const char* HTTP::authFile()
{
    if (!auth_file_)
        authFile(default_auth_file_);
    return auth_file_->c_str();
}

bool HTTP::credentialFor(const std::string& host, int port)
{
    const Credential& c = auth_info_;
    return c.set && !c.server.empty() && c.server == host && (c.port == -1 || c.port == port);
}

void HTTP::releaseCredential()
{
    auth_info_ = Credential();
}

int HTTP::findAuthFileEntry(const char* server, const char* realm, int port)
{
    std::string key = std::string(server) + ":" + realm + ":";
    std::string credential;
    if (!lookupAuthFile(authFile(), key, credential))
        return 1;
    Credential& c = auth_info_;
    if (c.set && c.server == server && c.port == port && c.realm == realm && c.basic == credential)
        return 1; // sent already, and the server asked again
    c.set = true;
    c.server = server;
    c.port = port;
    c.realm = realm;
    c.basic = credential;
    return 0;
}

int HTTP::getAuthorization(const char* url)
{
    return answerChallenge(url, 0, false);
}

// One repeat per challenge chain: a server that asks again, through a
// proxy or with another realm, gets the failure, not another round.
int HTTP::answerChallenge(const char* url, int redirects, bool authRetry)
{
    const char* realm = realm_ ? realm_->c_str() : "";
    if (authRetry || findAuthFileEntry(hostname_.c_str(), realm, port_) != 0)
        return fmt_error("Authorization Required for %s at %s", showControlChars(realm).c_str(),
            hostname_.c_str());
    closeConnection();
    return request(url, redirects, true);
}

void HTTP::authorize(const char* user, const char* passwd, const char* realm, const char* server)
{
    std::string plain
        = std::string(user != nullptr ? user : "") + ":" + (passwd != nullptr ? passwd : "");
    char* coded = encode_base64(plain.c_str());
    Credential& c = auth_info_;
    c = Credential();
    if (coded == nullptr)
        return;
    c.set = true;
    c.basic = coded;
    std::free(coded);
    c.server = server != nullptr ? server : "";
    c.realm = realm != nullptr ? realm : "";
    if (realm != nullptr && server != nullptr)
        addAuthFileEntry(server, realm);
}

int HTTP::addAuthFileEntry(const char* server, const char* realm)
{
    if (!auth_info_.set)
        return error("no credential to store for ", server);
    if (!fitsAuthLine(server) || !fitsAuthLine(realm))
        return error("server or realm not storable in the auth file: ", server);
    std::string key = std::string(server) + ":" + realm + ":";
    std::string line = key + auth_info_.basic;
    // Stored, it would never be found, and would stop every later rewrite.
    if (line.size() > kAuthLineMax)
        return fmt_error("auth file entry for %s longer than %zu characters", server, kAuthLineMax);
    return rewriteAuthFile(authFile(), key, line);
}
