// The run log $QUIRAN/LOGS/quiran_tromba2paf.log: appended to on every run,
// each run framed by START and END lines with the local time.
#ifndef QUIRAN_RUN_LOG_H
#define QUIRAN_RUN_LOG_H

#include <cstdio>
#include <string>

class RunLog {
public:
    RunLog() = default;
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Opens the log for appending; false when it cannot.
    bool open(const std::string& path);
    // Open and not failed.
    bool takesLines() const { return file_ != nullptr && !failed_; }
    // Flushes and closes; a line that did not reach the file raises the
    // failure below.
    void finish();

    // Every line is written through at once; one that cannot be raises a
    // ProgramFailure (status 254) naming the log, for standard error.
    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // count copies of c and a line end.
    void rule(char c, int count);

    // The '=' rule, START line, '-' rule and the logfilename line.
    void startFrame(const std::string& logPath);
    // The PROGRAM NORMALY TERMINATED lines, '-' rule, END line and '=' rule.
    void endFrame();
    // The WRONG INPUT line and its closing dashes.
    void wrongCommandLine();

private:
    void check();
    void close();

    std::string path_;
    FILE* file_ = nullptr;
    bool failed_ = false;
};

#endif
