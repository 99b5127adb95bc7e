// Status tables: a program run on good inputs with one fault injected per
// row, checked for its exit status, its standard error and what it must not
// leave behind.
#ifndef QUIRAN_TESTKIT_STATUS_TABLE_H
#define QUIRAN_TESTKIT_STATUS_TABLE_H

#include "programRun.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class Fault {
    None,
    StandardOutputFull, // standard output is /dev/full
    FileSizeLimit, // no file may grow beyond fileSizeLimit bytes
    ReadOnlyFolder, // the folder "ro" of the run folder is not writable
    StandardOutputPipe, // standard output is a pipe
    ReadError, // read faultAt of the file faultFile fails once (EIO)
    RenameError, // renaming onto the file faultFile fails (EIO)
};

struct StatusCase {
    StatusCase(std::string name, Fault fault, std::function<void(const std::string&)> prepare,
        std::vector<std::string> args, int status, std::string err,
        std::vector<std::string> absent = {}, long long fileSizeLimit = 4096)
        : name(std::move(name))
        , fault(fault)
        , prepare(std::move(prepare))
        , args(std::move(args))
        , status(status)
        , err(std::move(err))
        , absent(std::move(absent))
        , fileSizeLimit(fileSizeLimit)
    {
    }

    std::string name;
    Fault fault = Fault::None;
    // Changes the good inputs (run folder given); may be empty.
    std::function<void(const std::string& dir)> prepare;
    std::vector<std::string> args; // "@DIR@" stands for the run folder
    int status = 0;
    std::string err; // exact standard error, "@DIR@" as above
    std::vector<std::string> absent; // run-folder paths that must not exist after the run
    long long fileSizeLimit = 4096; // bytes, for Fault::FileSizeLimit
    bool quiranEmpty = false; // QUIRAN set to the empty text instead of the run folder
    std::string faultFile; // for Fault::ReadError and Fault::RenameError: a name or path
    int faultAt = 1; // for Fault::ReadError: which read fails, from 1
    // When set, the exact standard output ("@DIR@" as above).
    std::optional<std::string> out;
    // Further checks of the run folder after the run; may be empty.
    std::function<void(const std::string& dir)> verify;
};

// A case whose read faultAt of the file file (a name or path) fails once.
StatusCase readErrorCase(std::string name, std::string file, int faultAt,
    std::vector<std::string> args, int status, std::string err,
    std::vector<std::string> absent = {});

// A case whose renaming onto the file file fails.
StatusCase renameErrorCase(std::string name, std::string file, std::vector<std::string> args,
    int status, std::string err, std::vector<std::string> absent = {});

// A good run with standard output on a pipe, which must carry out.
StatusCase pipedOutputCase(std::string name, std::vector<std::string> args, std::string out);

// Runs every case in a fresh run folder filled by writeInputs, with QUIRAN
// set to that folder and the folder as working directory. Run folder
// entries whose names hold ".tmp" count as left behind in every case.
void expectStatusTable(const std::string& program,
    const std::function<void(const std::string& dir)>& writeInputs,
    const std::vector<StatusCase>& cases);

#endif
