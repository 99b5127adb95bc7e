// Error reporting and the process-wide last-error record.
#include "error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

char errmsg_[ERROR_TEXT_MAX + 1];
int errno_ = 0;
ErrorHandler errhandler_ = nullptr;
ErrorHandler msghandler_ = nullptr;

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Delivers and records a finished text. The text lives in the caller's
// storage, never in errmsg_, so it may have been built from last_error().
int report(const std::string& text, int code)
{
    if (errhandler_ != nullptr)
        errhandler_(text.c_str());
    else
        print_error(text.c_str());

    errno_ = code;
    size_t n = text.size() < ERROR_TEXT_MAX ? text.size() : ERROR_TEXT_MAX;
    std::memcpy(errmsg_, text.data(), n);
    errmsg_[n] = '\0';
    return 1;
}

// The system's description of err, or null when it has none. glibc's
// strerror never says so: it makes up "Unknown error N" instead.
const char* describe(int err)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    if (strerrordesc_np(err) == nullptr)
        return nullptr;
#endif
    const char* reason = std::strerror(err);
    return reason != nullptr && *reason != '\0' ? reason : nullptr;
}

int reportSystem(const char* msg1, const char* msg2, int err)
{
    std::string text = std::string(orEmpty(msg1)) + orEmpty(msg2);
    const char* reason = describe(err);
    if (reason == nullptr)
        return report(text, 0);
    return report(text + ": " + reason, err);
}

// Formats into at most ERROR_FMT_MAX characters.
std::string format(const char* fmt, va_list args)
{
    char buf[ERROR_FMT_MAX + 1];
    if (std::vsnprintf(buf, sizeof buf, orEmpty(fmt), args) < 0)
        buf[0] = '\0';
    return buf;
}

} // namespace

int error(const char* msg1, const char* msg2, int code)
{
    return report(std::string(orEmpty(msg1)) + orEmpty(msg2), code);
}

int sys_error(const char* msg1, const char* msg2)
{
    return reportSystem(msg1, msg2, errno);
}

int fmt_error(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    return report(text, 0);
}

int fmt_sys_error(const char* fmt, ...)
{
    int err = errno; // before formatting can disturb it
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    return reportSystem(text.c_str(), "", err);
}

const char* last_error()
{
    return errmsg_;
}

int last_error_code()
{
    return errno_;
}

void clear_error()
{
    errmsg_[0] = '\0';
}

ErrorHandler set_error_handler(ErrorHandler handler)
{
    return std::exchange(errhandler_, handler);
}

void print_error(const char* text)
{
    std::fprintf(stderr, "%s\n", orEmpty(text));
    std::fflush(stderr);
}

void log_message(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    if (msghandler_ != nullptr)
        msghandler_(text.c_str());
    else
        print_log_message(text.c_str());
}

ErrorHandler set_log_message_handler(ErrorHandler handler)
{
    return std::exchange(msghandler_, handler);
}

void print_log_message(const char* text)
{
    std::fprintf(stdout, "%s\n", orEmpty(text));
    std::fflush(stdout);
}
