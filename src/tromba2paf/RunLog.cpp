/*
 * Keeps the run log on one C stream opened for appending, with line buffering. Every line goes
 * through write, so rule and the frame helpers inherit its behaviour: once the log is closed or
 * has failed, lines are dropped without a word. A stream error found after a write or at finish
 * marks the log failed, closes it and throws a ProgramFailure that carries the saved system
 * reason.
 */
#include "RunLog.h"

#include "ProgramFailure.h"
#include "localTime.h"
#include "tromba2pafStatus.h"

#include <cerrno>
#include <cstdarg>

namespace {

const int kFrameWidth = 104;
const int kClosingDashes = 52;
const char* const kStampFormat = "%d-%m-%Y %H:%M:%S";

} // namespace

RunLog::~RunLog()
{
    close();
}

bool RunLog::open(const std::string& path)
{
    // Closing first releases any stream from an earlier open. Resetting failed_ lets the new file
    // take lines again.
    close();
    path_ = path;
    failed_ = false;
    // "a+" appends, so earlier runs stay in the file. "e" asks glibc to open the file
    // close-on-exec.
    file_ = std::fopen(path.c_str(), "a+e");
    if (file_ == nullptr)
        return false;
    // Line buffering pushes each line to the file at its line end, so check() notices a failed
    // write at the line that caused it.
    std::setvbuf(file_, nullptr, _IOLBF, BUFSIZ);
    return true;
}

void RunLog::close()
{
    if (file_ == nullptr)
        return;
    std::fclose(file_);
    file_ = nullptr;
}

void RunLog::check()
{
    if (!std::ferror(file_))
        return;
    // errno is saved before close(), because fclose may change it.
    const int reason = errno;
    failed_ = true;
    close();
    throw ProgramFailure(
        kStatusStopped, withSystemReason("ERROR could not write the log file " + path_, reason));
}

void RunLog::finish()
{
    if (!takesLines())
        return;
    // Clearing errno means any reason found afterwards comes from this flush.
    errno = 0;
    if (std::fflush(file_) != 0)
        check();
    const int reason = errno;
    if (std::fclose(file_) != 0) {
        // The stream is unusable after fclose even when fclose fails, so file_ is cleared on both
        // paths.
        file_ = nullptr;
        failed_ = true;
        throw ProgramFailure(kStatusStopped,
            withSystemReason("ERROR could not write the log file " + path_, reason));
    }
    file_ = nullptr;
}

void RunLog::write(const char* format, ...)
{
    if (!takesLines())
        return;
    errno = 0;
    va_list args;
    va_start(args, format);
    // The stream's error flag, not vfprintf's return value, decides in check() whether the line
    // failed.
    std::vfprintf(file_, format, args);
    va_end(args);
    check();
}

void RunLog::rule(char c, int count)
{
    write("%s\n", std::string(static_cast<size_t>(count), c).c_str());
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
