// The selection tools' case folders (see caseFolder.h), with what they
// share:
// - the catalogue configuration: the case's input/catalog.cfg, else
//   catalog.cfg beside this file, copied into the run folder with
//   "@SERVER@" replaced by the address of the case server; the program
//   reads it through CATLIB_CONFIG=file:<run folder>/catalog.cfg;
// - the case server (CaseServer.h): replies from the case's server/
//   folder, request targets logged to "requests" in the run folder, where
//   expected/files/requests compares them;
// - no proxy, and a home folder (the run folder) without an auth file;
// - a case folder holding a file "no-config" runs with neither
//   CATLIB_CONFIG nor LUMEXA_CONFIG set.
#include "CaseServer.h"
#include "caseFolder.h"
#include "environment.h"
#include "programRun.h"
#include "textCompare.h"

#include <cstdlib>

void prepareCase(const std::string& caseDir, const std::string& runDir)
{
    CaseServer& server = CaseServer::instance();
    server.serveCase(caseDir + "/server", runDir + "/requests");

    const std::string config = runDir + "/catalog.cfg";
    const std::string source = fileExists(config) ? config : std::string(SEL_DEFAULT_CONFIG);
    writeText(config, replaceMarks(readText(source), "@SERVER@", server.address()));

    if (fileExists(caseDir + "/no-config"))
        unsetenv("CATLIB_CONFIG");
    else
        setenv("CATLIB_CONFIG", ("file:" + config).c_str(), 1);
    setenv("HOME", runDir.c_str(), 1);
    unsetenv("LUMEXA_CONFIG");
    clearProxySettings();
}
