/* Error reporting and the last-error record of the support, compression
 * and catalogue libraries.
 *
 * A report delivers its message once (to the installed handler, else to
 * standard error), records it as the last error text and records a code.
 * Every reporting function returns 1, the libraries' failure status, so a
 * caller may write `return error("can't open ", name);`.
 *
 * Codes: 0 for ordinary failures, 22 (EINVAL) for bad arguments or handles,
 * the system error number for sys_error and fmt_sys_error.
 *
 * The stored text keeps at most ERROR_TEXT_MAX characters; the delivered
 * text is always whole. A message may be built from the current
 * last_error() text (for example to put a prefix in front of it).
 * Not thread safe: the record is process-wide.
 */
#ifndef QUIRAN_ERROR_H
#define QUIRAN_ERROR_H

/* Longest text kept by last_error(). */
#define ERROR_TEXT_MAX 5119

/* Longest text produced by the printf-style functions; longer text is cut. */
#define ERROR_FMT_MAX 1023

typedef void (*ErrorHandler)(const char* text);

/* Reports msg1 directly followed by msg2 (no separator), with code. */
int error(const char* msg1, const char* msg2 = "", int code = 0);

/* Reports msg1, msg2, ": " and the description of the current errno; the
 * code is that errno. */
int sys_error(const char* msg1, const char* msg2 = "");

/* printf-style forms of error (code 0) and sys_error. */
int fmt_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int fmt_sys_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/* The last error text; the pointer stays valid, the text changes with the
 * next report. */
const char* last_error();
int last_error_code();

/* Empties the last error text; the code keeps its value. */
void clear_error();

/* Installs a handler (none restores printing); returns the previous one. */
ErrorHandler set_error_handler(ErrorHandler handler);

/* Default delivery: the text and a newline on standard error, flushed. */
void print_error(const char* text);

/* Informational messages: delivered to the log-message handler, else to
 * print_log_message. */
void log_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
ErrorHandler set_log_message_handler(ErrorHandler handler);

/* Default delivery: the text and a newline on standard output, flushed. */
void print_log_message(const char* text);

#endif
