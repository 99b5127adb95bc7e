// An output file that appears under its name only when it is complete. The
// name is followed through symbolic links to the file it names (the target);
// the text is written to an unnamed temporary file in the target's folder
// and, by commit(), put in place:
// - a new file, or a file with one link, is replaced by renaming the
//   temporary over it; a replaced file keeps its mode (and owner, where the
//   user may keep it);
// - a file with further hard links would lose them by a rename: its space
//   is reserved first and the complete text is then copied over it in place,
//   with the signals that end a run held back.
// A file the user could not open for writing is refused, as opening it would
// be. Dropped without commit (a failed run), the temporary goes and an
// earlier file is left as it was; no temporary outlives a run ended by a
// signal. A pipe or device named as the output is written through.
#ifndef QUIRAN_OUTPUT_FILE_H
#define QUIRAN_OUTPUT_FILE_H

#include <cstdio>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file; false (with errno set) when it cannot, or
    // when the file named may not be written.
    bool open(const std::string& path);
    FILE* stream() const { return stream_; }
    // The name given to open().
    const std::string& path() const { return path_; }

    // Flushes and puts the text in place; false (errno set) when any write
    // failed, the earlier file then being left as it was.
    bool commit();
    // Drops the temporary file (also done by the destructor).
    void discard();

private:
    bool createTemporary(const std::string& folder);
    bool publish();
    bool copyInPlace();

    std::string path_;
    std::string target_; // the file the text goes to, symbolic links followed
    std::string named_; // the temporary's name, while it has one
    FILE* stream_ = nullptr;
    bool throughDevice_ = false; // a pipe or device, written directly
    bool inPlace_ = false; // the target has further hard links
};

#endif
