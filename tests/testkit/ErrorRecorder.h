// Collects the texts delivered to the error handler while alive, instead
// of printing them; the previous handler is back on destruction. Header
// only: it needs include/error.h, which the test's library brings.
#ifndef QUIRAN_TESTKIT_ERROR_RECORDER_H
#define QUIRAN_TESTKIT_ERROR_RECORDER_H

#include <string>
#include <vector>

#include "error.h"

class ErrorRecorder {
public:
    ErrorRecorder()
        : previous_(set_error_handler(&ErrorRecorder::record))
    {
        messages().clear();
        clear_error();
    }
    ~ErrorRecorder() { set_error_handler(previous_); }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> list;
        return list;
    }
    // The last message, or the empty text when there was none.
    static std::string last() { return messages().empty() ? "" : messages().back(); }
    // The only message reported, or a note that there were none or several.
    static std::string only()
    {
        if (messages().size() != 1)
            return "<" + std::to_string(messages().size()) + " messages>";
        return messages()[0];
    }

private:
    static void record(const char* text) { messages().push_back(text); }

    ErrorHandler previous_;
};

#endif
