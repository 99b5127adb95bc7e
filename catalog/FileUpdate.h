// Rewrites a file through a file replacement (fileReplace.h): the new text
// goes to a temporary file; commit() keeps the old file as "<file>.BAK" and
// puts the new text in place in one step, so readers see either the old
// or the new file, never a mix of both. A symbolic link stays and its
// target is updated. An update that is not committed leaves the file as it
// was.
#ifndef QUIRAN_CATALOG_FILEUPDATE_H
#define QUIRAN_CATALOG_FILEUPDATE_H

#include <memory>
#include <string>

#include "FdOutStream.h"
#include "fileReplace.h"
#include "inputFile.h"

class FileUpdate {
public:
    explicit FileUpdate(const char* file);
    ~FileUpdate();
    FileUpdate(const FileUpdate&) = delete;
    FileUpdate& operator=(const FileUpdate&) = delete;

    // Opens the file for reading and starts its replacement; 0, or 1 after
    // a report.
    int open();
    std::istream& in() { return in_; }
    std::ostream& out() { return *out_; }
    // Puts the new text in place; 0, or 1 after a report.
    int commit();

private:
    int keepBackup();

    std::string file_;
    std::string bak_;
    InputFile in_;
    FileReplacement replacement_;
    std::unique_ptr<FdOutStream> out_;
};

#endif
