// Rewrites a file through "<file>.TMP". The new text goes to the temporary
// file, created anew with the file's permissions; commit() keeps the old
// file as "<file>.BAK" (a second link to it) and moves the new text in with
// one rename, so readers see either the old or the new file, never a mix of both.
// An update that is not committed removes its temporary file and leaves the
// file as it was.
#ifndef QUIRAN_CATALOG_FILEUPDATE_H
#define QUIRAN_CATALOG_FILEUPDATE_H

#include <fstream>
#include <memory>
#include <string>

#include "FdOutStream.h"

class FileUpdate {
public:
    explicit FileUpdate(const char* file);
    ~FileUpdate();
    FileUpdate(const FileUpdate&) = delete;
    FileUpdate& operator=(const FileUpdate&) = delete;

    // Opens the file for reading and creates the temporary file; 0, or 1
    // after a report.
    int open();
    std::istream& in() { return in_; }
    std::ostream& out() { return *out_; }
    // Puts the new text in place; 0, or 1 after a report.
    int commit();

private:
    std::string file_;
    std::string tmp_;
    std::string bak_;
    std::ifstream in_;
    std::unique_ptr<FdOutStream> out_;
    bool created_;
    bool committed_;
};

#endif
