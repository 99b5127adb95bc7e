/*
 * Appends formatted text to a log file opened in append mode; every writer returns at once while
 * no file is open, so logging after a failed open is harmless. startFrame and endFrame bracket a
 * run with '=' and '-' rules and a local time stamp, and destruction flushes and closes.
 */
#include "runLog.h"

#include "localTime.h"

#include <cstdarg>

namespace {

const int kFrameWidth = 104;
const int kClosingDashes = 52;
const char* const kStampFormat = "%d-%m-%Y %H:%M:%S";

} // namespace

RunLog::~RunLog() { close(); }

bool RunLog::open(const std::string& path)
{
    // Closing first keeps a second open from leaking the earlier stream.
    close();
    file_ = std::fopen(path.c_str(), "a+");
    return file_ != nullptr;
}

void RunLog::close()
{
    if (file_ == nullptr) return;
    std::fflush(file_);
    std::fclose(file_);
    file_ = nullptr;
}

void RunLog::write(const char* format, ...)
{
    if (file_ == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
}

void RunLog::rule(char c, int count)
{
    if (file_ == nullptr) return;
    // A count of 0 or less writes only the line end.
    for (int i = 0; i < count; ++i) std::fputc(c, file_);
    std::fputc('\n', file_);
}

void RunLog::startFrame(const std::string& logPath)
{
    write("\n");
    rule('=', kFrameWidth);
    write("\tSTART quiran_tromba2paf\t\t\t%s\n", localTimeText(kStampFormat).c_str());
    write("\n");
    rule('-', kFrameWidth);
    write("logfilename = [%s]\n", logPath.c_str());
}

void RunLog::endFrame()
{
    write("            PROGRAM NORMALY TERMINATED\n");
    // The closing rule is half the frame: 52 of 104.
    rule('-', kClosingDashes);
    write("\n");
    rule('-', kFrameWidth);
    write("\tEND quiran_tromba2paf\t\t\t%s\n", localTimeText(kStampFormat).c_str());
    write("\n");
    rule('=', kFrameWidth);
}

void RunLog::wrongCommandLine()
{
    write("         WRONG INPUT COMMAND LINE: EXIT\n");
    rule('-', kClosingDashes);
}
