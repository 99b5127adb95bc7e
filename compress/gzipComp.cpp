// Method "GZIP", compression: the data pass through the external program
// `gzip -c`, fed and drained over two pipes.
#include "press.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "childProcess.h"

namespace {

// A pipe's default capacity: fewer turns through poll() per byte.
const int kBlock = 65536;

int system_failure(const char* what)
{
    pr_format_message(PR_SYS_ERROR, what);
    return PR_E_IO;
}

void close_fd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Moves a pipe end off descriptors 0 to 2, which the child's redirection
// rewrites.
bool lift(int& fd)
{
    if (fd > 2)
        return true;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (moved < 0)
        return false;
    close(fd);
    fd = moved;
    return true;
}

bool make_pipe(int ends[2])
{
    if (pipe2(ends, O_CLOEXEC) < 0)
        return false;
    if (lift(ends[0]) && lift(ends[1]))
        return true;
    int saved = errno;
    close_fd(ends[0]);
    close_fd(ends[1]);
    errno = saved;
    return false;
}

// Starts `gzip -c` reading `feed_end` and writing `drain_end`.
int start_child(int feed_end, int drain_end, ChildProcess& child)
{
    char arg0[] = "gzip";
    char arg1[] = "-c";
    char* argv[] = {arg0, arg1, nullptr};
    int rc = child.start("gzip", argv, feed_end, drain_end);
    if (rc != 0) {
        errno = rc;
        return system_failure("gzip");
    }
    return 0;
}

// Feeds the input to the child and hands its output on, waiting in poll()
// for whichever pipe is ready. Closes both descriptors.
int relay(char_in in, char_out out, int& feed, int& drain)
{
    if (fcntl(feed, F_SETFL, fcntl(feed, F_GETFL) | O_NONBLOCK) < 0)
        return system_failure("fcntl");
    std::unique_ptr<char, void (*)(void*)> blocks(static_cast<char*>(malloc(2 * kBlock)), &free);
    if (!blocks) {
        pr_format_message(PR_E_MEMORY);
        return PR_E_MEMORY;
    }
    char* input = blocks.get();
    char* output = blocks.get() + kBlock;
    int32_t in_len = 0;
    int32_t in_pos = 0;
    for (;;) {
        if (feed >= 0 && in_pos == in_len) {
            int32_t got = in(input, kBlock);
            if (got == PR_E_EOI) {
                close_fd(feed); // the child sees the end of its input
            } else if (got < 0) {
                return got;
            } else {
                in_len = got;
                in_pos = 0;
            }
        }
        pollfd ready[2] = {{drain, POLLIN, 0}, {feed, POLLOUT, 0}};
        if (poll(ready, feed >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return system_failure("poll");
        }
        if (feed >= 0 && ready[1].revents != 0) {
            ssize_t put = write(feed, input + in_pos, static_cast<size_t>(in_len - in_pos));
            if (put < 0 && errno != EAGAIN && errno != EINTR)
                return system_failure("gzip");
            if (put > 0)
                in_pos += static_cast<int32_t>(put);
        }
        if (ready[0].revents != 0) {
            ssize_t got = read(drain, output, kBlock);
            if (got < 0 && errno != EAGAIN && errno != EINTR)
                return system_failure("gzip");
            if (got == 0) {
                if (feed >= 0) {
                    // The child ended before it had all the input.
                    errno = EPIPE;
                    return system_failure("gzip");
                }
                return 0;
            }
            if (got > 0) {
                int32_t result = out(output, static_cast<int32_t>(got));
                if (result < 0)
                    return result;
            }
        }
    }
}

// Collects the child and checks how it ended.
int wait_child(ChildProcess& child)
{
    int status = 0;
    int rc = child.wait(status);
    if (rc != 0) {
        errno = rc;
        return system_failure("waitpid");
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return 0;
    char line[96];
    if (WIFEXITED(status))
        snprintf(
            line, sizeof line, "(pr%d)  gzip: ended with status %d", PR_E_IO, WEXITSTATUS(status));
    else
        snprintf(line, sizeof line, "(pr%d)  gzip: ended by signal %d", PR_E_IO,
            WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    msg_append(pr_msg, line);
    return PR_E_IO;
}

} // namespace

extern "C" int gzip_comp(char_in in, char_out out)
{
    int drain[2];
    int feed[2];
    if (!make_pipe(drain))
        return system_failure("in pipe");
    if (!make_pipe(feed)) {
        close_fd(drain[0]);
        close_fd(drain[1]);
        return system_failure("out pipe");
    }

    // A child that stops reading must fail the call, not end the process.
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);

    ChildProcess child;
    int result = start_child(feed[0], drain[1], child);
    const bool started = result == 0;
    close_fd(feed[0]);
    close_fd(drain[1]);
    if (started)
        result = relay(in, out, feed[1], drain[0]);
    close_fd(feed[1]);
    close_fd(drain[0]);
    if (started) {
        int ended = wait_child(child);
        if (result == 0)
            result = ended;
    }
    sigaction(SIGPIPE, &previous, nullptr);
    return result;
}
