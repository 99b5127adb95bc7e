// What the catalogue access tests share: the reports collected while
// a test runs, and a catalogue directory made from a scratch config file.
#ifndef CATALOG_TEST_KIT_H
#define CATALOG_TEST_KIT_H

#include <cstdlib>
#include <string>
#include <vector>

#include "CatalogInfo.h"
#include "HTTP.h"
#include "error.h"

// Collects every report instead of printing it; restores on destruction.
class ErrorLog {
public:
    ErrorLog()
    {
        messages().clear();
        previous_ = set_error_handler(&ErrorLog::record);
        clear_error();
    }
    ~ErrorLog() { set_error_handler(previous_); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    const std::vector<std::string>& all() const { return messages(); }
    std::string last() const { return messages().empty() ? "" : messages().back(); }
    void clear() { messages().clear(); }

private:
    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> m;
        return m;
    }
    static void record(const char* text) { messages().push_back(text); }

    ErrorHandler previous_;
};

// Makes the catalogue directory from the config file at path (read
// through a "file:" URL, so that its entries may run commands) and keeps
// the HTTP client off any proxy and auth file of the user.
inline int loadCatalogConfig(const std::string& path, const std::string& authFile)
{
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    unsetenv("LUMEXA_CONFIG");
    HTTP::authFile(authFile.c_str());
    setenv("CATLIB_CONFIG", ("file:" + path).c_str(), 1);
    return CatalogInfo::load();
}

#endif
