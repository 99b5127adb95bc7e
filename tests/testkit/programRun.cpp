/*
 * Runs a program of the suite in a forked child and gathers its exit status, standard output and
 * standard error. In execute, the child points its streams at capture files of a ScratchDir (or
 * output at a pipe) and closes other descriptors. It then sets limits, environment and file
 * faults, drops root when asked, and execs the program. The parent reads the pipe, waits for the
 * end under a Watchdog, and collects the child before reading the capture files.
 */
#include "programRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

std::string programPath(const std::string& name)
{
    return std::string(QUIRAN_BIN_DIR) + "/" + name;
}

namespace {

// Gives up root for the user nobody.
bool dropPrivileges()
{
    if (geteuid() != 0)
        return true;
    const struct passwd* nobody = getpwnam("nobody");
    // With no nobody entry, 65534 is used for both ids.
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    // Groups and gid must change first, while the process is still root. After setuid it can no
    // longer change them.
    return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

// Loads the file faults into the program when any is asked for. A
// sanitizer build's runtime then no longer comes first, which it accepts
// when told.
void injectFileFaults(const RunOptions& options)
{
    if (options.readFaultFile.empty() && options.renameFaultFile.empty()
        && options.foreignFile.empty() && options.createdPrefix.empty())
        return;
    // Every fault variable is set, even empty ones. The library treats an empty name as no fault.
    setenv("LD_PRELOAD", QUIRAN_FILE_FAULTS, 1);
    setenv("QUIRAN_FAULT_READ_FILE", options.readFaultFile.c_str(), 1);
    setenv("QUIRAN_FAULT_READ_AT", std::to_string(options.readFaultAt).c_str(), 1);
    setenv("QUIRAN_FAULT_RENAME_TO", options.renameFaultFile.c_str(), 1);
    setenv("QUIRAN_FAULT_FOREIGN_FILE", options.foreignFile.c_str(), 1);
    setenv("QUIRAN_FAULT_SIGNAL_AFTER_CREATING", options.createdPrefix.c_str(), 1);
    setenv("QUIRAN_FAULT_SIGNAL", std::to_string(options.signalAfterCreate).c_str(), 1);
    // Any ASAN options already given are kept, with ':' before the added option.
    const char* asan = getenv("ASAN_OPTIONS");
    const std::string order = "verify_asan_link_order=0";
    setenv("ASAN_OPTIONS",
        asan != nullptr && *asan != '\0' ? (std::string(asan) + ":" + order).c_str()
                                         : order.c_str(),
        1);
}

// In the child: every descriptor above 2 closed but the one given to the
// program, on givenPath.
void closeOthers(const RunOptions& options)
{
    const unsigned given = static_cast<unsigned>(options.givenDescriptor);
    if (options.givenDescriptor < 0) {
        // A negative givenDescriptor means every descriptor above 2 is closed.
        close_range(3, ~0U, 0);
        return;
    }
    const int fd = open(options.givenPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Every setup failure in the child ends it with status 126.
    if (fd < 0 || dup2(fd, options.givenDescriptor) < 0)
        _exit(126);
    // For a given descriptor of 5, this closes 3 and 4, then 6 upward. For 3 there is no lower
    // range.
    if (given > 3)
        close_range(3, given - 1, 0);
    close_range(given + 1, ~0U, 0);
}

// In the child: standard streams to the given files (standard output to
// outPipe when it is open), then the program.
[[noreturn]] void execute(const std::string& program, const std::vector<std::string>& args,
    const RunOptions& options, const std::string& out, const std::string& err, int outPipe)
{
    const std::string in = options.stdinPath.empty() ? "/dev/null" : options.stdinPath;
    const std::string outPath = options.stdoutPath.empty() ? out : options.stdoutPath;
    const int inFd = open(in.c_str(), O_RDONLY);
    // Appending applies only to a caller's stdoutPath; the capture file is always truncated.
    const int outFlags = O_WRONLY | O_CREAT
        | (options.stdoutAppend && !options.stdoutPath.empty() ? O_APPEND : O_TRUNC);
    const int outFd = outPipe >= 0 ? outPipe : open(outPath.c_str(), outFlags, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0)
        _exit(126);
    dup2(inFd, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    // This runs after the dup2 calls, so the original descriptors above 2 go too. closedDescriptor
    // is closed afterwards, so it may even be a standard stream.
    closeOthers(options);
    if (options.closedDescriptor >= 0)
        close(options.closedDescriptor);
    if (options.quiran != nullptr)
        setenv("QUIRAN", options.quiran, 1);
    else
        unsetenv("QUIRAN");
    if (options.fileSizeLimit >= 0) {
        const rlimit limit{
            static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(126);
    }
    if (options.addressSpaceLimit > 0) {
        const rlimit limit{static_cast<rlim_t>(options.addressSpaceLimit),
            static_cast<rlim_t>(options.addressSpaceLimit)};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(126);
    }
    injectFileFaults(options);
    if (options.unprivileged && !dropPrivileges())
        _exit(126);
    // An ignored SIGCHLD stays ignored across exec, so the program's children are reaped without
    // waiting.
    if (options.ignoreChildren)
        signal(SIGCHLD, SIG_IGN);
    // chdir comes after privileges are dropped, so cwd must be enterable by nobody.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
        _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv returns only when it fails.
    execv(program.c_str(), argv.data());
    _exit(kNotStarted);
}

// Everything that arrives on fd until its end.
std::string readAll(int fd)
{
    std::string text;
    char block[4096];
    for (;;) {
        // A read interrupted by a signal is retried; end of file or any other error ends the text.
        const ssize_t n = read(fd, block, sizeof block);
        if (n > 0)
            text.append(block, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            return text;
    }
}

// Kills a child that is still running once its time is up. The child is
// not collected while the watchdog lives, so its number cannot have passed
// to another process.
class Watchdog {
public:
    Watchdog(pid_t child, int seconds)
    {
        // Zero or fewer seconds starts no thread, and there is then no time limit.
        if (seconds > 0)
            thread_ = std::thread([this, child, seconds] { watch(child, seconds); });
    }
    ~Watchdog() { stop(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    // Read only after stop has joined the thread, which orders the write before the read.
    bool fired() const { return fired_; }

private:
    void watch(pid_t child, int seconds)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // With the predicate, wait_for returns true when stop came before the time ran out.
        if (wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopped_; }))
            return;
        fired_ = true;
        kill(child, SIGKILL);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    bool fired_ = false;
    std::thread thread_;
};

// Waits until child has ended without collecting it.
void awaitEnd(pid_t child)
{
    siginfo_t info;
    // WNOWAIT leaves the child uncollected.
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0
        && errno == EINTR) { }
}

} // namespace

RunResult runProgram(
    const std::string& program, const std::vector<std::string>& args, const RunOptions& options)
{
    ScratchDir capture;
    const std::string out = capture / "out";
    const std::string err = capture / "err";
    int pipeEnds[2] = {-1, -1};
    // A pipe is made only when asked and no stdoutPath is given. Otherwise both ends stay -1.
    if (options.stdoutPipe && options.stdoutPath.empty() && pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
        execute(program, args, options, out, err, pipeEnds[1]);
    RunResult result;
    Watchdog watchdog(pid, options.timeoutSeconds);
    if (pipeEnds[0] >= 0) {
        // The parent must close its write end, or read would never see end of file.
        close(pipeEnds[1]);
        // Reading before waiting keeps a child that writes more than the pipe holds from blocking
        // forever.
        result.out = readAll(pipeEnds[0]);
        close(pipeEnds[0]);
    }
    awaitEnd(pid);
    // The watchdog is stopped before waitpid, because once the child is collected its number may
    // be reused and no kill may follow.
    watchdog.stop();
    result.timedOut = watchdog.fired();
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // Death by a signal, the watchdog's SIGKILL included, gives -1.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    // Capture files are read only after the child has ended, so they hold all its output.
    if (pipeEnds[0] < 0)
        result.out = readText(out);
    result.err = readText(err);
    return result;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
    const char* quiran, const std::string& cwd, const std::string& stdinPath)
{
    RunOptions options;
    options.quiran = quiran;
    options.cwd = cwd;
    options.stdinPath = stdinPath;
    return runProgram(program, args, options);
}

// Opens folder and everything in it to every user: folders get all bits, files read and write.
// readOnly, made if missing, is then left readable and enterable but not writable.
void shareWithReadOnly(const std::string& folder, const std::string& readOnly)
{
    fs::create_directories(folder + "/" + readOnly);
    // The folder is set first, because the iterator visits only entries below it.
    fs::permissions(folder, fs::perms::all);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        fs::permissions(entry.path(),
            entry.is_directory()
                ? fs::perms::all
                : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                    | fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    fs::permissions(folder + "/" + readOnly,
        fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
            | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    // A failure to open or to write throws.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string readText(const std::string& path)
{
    // A missing or unreadable file gives empty text, not an error.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool fileExists(const std::string& path)
{
    std::error_code ignored;
    // An error while checking counts as absent rather than throwing.
    return fs::exists(path, ignored);
}

std::vector<std::string> listFolder(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code failed;
    // A folder that cannot be opened gives no names; an error midway keeps the names read so far.
    for (fs::directory_iterator entry(folder, failed), end; !failed && entry != end;
         entry.increment(failed))
        names.push_back(entry->path().filename());
    std::sort(names.begin(), names.end());
    return names;
}
