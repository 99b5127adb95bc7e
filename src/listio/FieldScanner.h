// Reads whitespace-separated fields the way the scanf family does, while
// keeping count of lines so that a bad field can be reported where it stands.
#ifndef QUIRAN_FIELD_SCANNER_H
#define QUIRAN_FIELD_SCANNER_H

#include <string>

enum class WholeFile { Read, NotOpened, ReadFailed };

// Reads a whole file into text; errno is set when it was not read.
WholeFile readWholeFileStatus(const std::string& path, std::string& text);

// Reads a whole file into text; false (errno set) when it cannot be opened
// or read.
bool readWholeFile(const std::string& path, std::string& text);

class FieldScanner {
public:
    explicit FieldScanner(std::string text);

    // Skips white space (line ends included); true when nothing else is left.
    bool atEnd();
    // 1-based line number of the next unread character; once only white
    // space is left, the line of the last field read, so that a record cut
    // short by the end of the file is reported where it stands.
    int line() const { return pos_ < text_.size() ? line_ : lastFieldLine_; }

    // Each read skips white space first and converts the longest prefix that
    // forms the field, as "%d", "%lf", "%f", "%c" and "%s" do. On failure
    // nothing is consumed. An integer beyond the int range does not convert:
    // held at the nearest end, two identifiers would become one.
    bool readInt(int& value);
    bool readDouble(double& value);
    bool readFloat(float& value);
    bool readChar(char& value);
    bool readWord(std::string& value);

private:
    void skipSpace();
    void advance(size_t count);
    // Consumes a field of count characters.
    void take(size_t count);

    std::string text_;
    size_t pos_ = 0;
    int line_ = 1;
    int lastFieldLine_ = 1;
};

#endif
