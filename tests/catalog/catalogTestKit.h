// What the catalogue access tests share: the recorder of reports and a
// catalogue directory made from a scratch configuration file.
#ifndef QUIRAN_TESTS_CATALOG_TEST_KIT_H
#define QUIRAN_TESTS_CATALOG_TEST_KIT_H

#include <cstdlib>
#include <string>
#include <vector>

#include "CatalogInfo.h"
#include "ErrorRecorder.h"
#include "HTTP.h"
#include "environment.h"

// Makes the catalogue directory from the config file at path (read
// through a "file:" URL, so that its entries may run commands) and keeps
// the HTTP client off any proxy and auth file of the user.
inline int loadCatalogConfig(const std::string& path, const std::string& authFile)
{
    clearProxySettings();
    unsetenv("LUMEXA_CONFIG");
    HTTP::authFile(authFile.c_str());
    setenv("CATLIB_CONFIG", ("file:" + path).c_str(), 1);
    return CatalogInfo::load();
}

#endif
