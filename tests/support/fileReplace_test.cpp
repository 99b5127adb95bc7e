// The file replacement's policy, case by case, on both kinds of temporary:
// unnamed (O_TMPFILE) and named (as on a system without it). Each write runs
// in a child process, so that limits, users and signals stay there.
#include "fileReplace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "fdIo.h"
#include "givenDescriptors.h"
#include "programRun.h"
#include "temporaryInPlace.h"

namespace {

const std::string kOld = "old text, longer than the new one\n";
const std::string kNew = "new text\n";
const uid_t kNobody = 65534;

// Every entry below folder, as paths relative to it, sorted.
std::vector<std::string> allEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().string().substr(folder.size() + 1));
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool isLink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// How the child writes.
struct Writer {
    rlim_t sizeLimit = RLIM_INFINITY; // bytes
    bool ignoreSizeSignal = false;
    bool otherUser = false; // as nobody, when the tests run as root
    int signal = 0; // raised in the middle of the write
    size_t size = kNew.size(); // bytes of the new text (kNew repeated)
};

// Writes the new text to path through a replacement (in the child):
// 0 committed; 1 open failed; 2 write failed; 3 commit failed.
int replace(const std::string& path, const Writer& how)
{
    FileReplacement file;
    if (!file.open(path))
        return 1;
    std::string text;
    while (text.size() < how.size)
        text += kNew;
    const size_t half = text.size() / 2;
    if (!writeAll(file.fd(), text.data(), half))
        return 2;
    if (how.signal != 0)
        raise(how.signal);
    if (!writeAll(file.fd(), text.data() + half, text.size() - half))
        return 2;
    return file.commit() ? 0 : 3;
}

// Runs replace() in a child with the writer's limits, user and signal, and
// the chosen kind of temporary; the child's wait status (exit 4: it could
// not become nobody).
int replaceInChild(const std::string& path, bool named, const Writer& how)
{
    const pid_t child = fork();
    if (child == 0) {
        useNamedTemporariesForTesting(named);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (how.signal != 0)
            std::signal(how.signal, SIG_DFL);
        if (how.ignoreSizeSignal)
            std::signal(SIGXFSZ, SIG_IGN);
        if (how.sizeLimit != RLIM_INFINITY) {
            const rlimit limit{how.sizeLimit, how.sizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (how.otherUser && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(4);
        _exit(replace(path, how));
    }
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

struct Case {
    const char* name;
    // Makes the files; gives the name to replace, relative to the folder.
    std::function<std::string(const ScratchDir&)> setUp;
    Writer how;
    bool committed; // else the child failed or was ended, and nothing changed
    // Expected afterwards: the text of each file, the names that stay
    // symbolic links, the modes, and every entry below the folder.
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::string> links;
    std::vector<std::pair<std::string, mode_t>> modes;
    std::vector<std::string> entries;
};

std::string withMode(const ScratchDir& dir, const std::string& name, mode_t mode)
{
    dir.write(name, kOld);
    chmod((dir / name).c_str(), mode);
    return name;
}

const std::string kLongName = std::string(255, 'n');

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"new file", [](const ScratchDir&) { return std::string("out"); }, {}, true,
            {{"out", kNew}}, {}, {{"out", 0644}}, {"out"}},
        {"existing file", [](const ScratchDir& d) { return withMode(d, "out", 0644); }, {}, true,
            {{"out", kNew}}, {}, {{"out", 0644}}, {"out"}},
        {"mode 0600", [](const ScratchDir& d) { return withMode(d, "out", 0600); }, {}, true,
            {{"out", kNew}}, {}, {{"out", 0600}}, {"out"}},
        {"mode 0640", [](const ScratchDir& d) { return withMode(d, "out", 0640); }, {}, true,
            {{"out", kNew}}, {}, {{"out", 0640}}, {"out"}},
        {"symbolic link",
            [](const ScratchDir& d) {
                mkdir((d / "data").c_str(), 0755);
                withMode(d, "data/file", 0600);
                symlink("data/file", (d / "out").c_str());
                return std::string("out");
            },
            {}, true, {{"data/file", kNew}}, {"out"}, {{"data/file", 0600}},
            {"data", "data/file", "out"}},
        {"chain of relative and absolute links",
            [](const ScratchDir& d) {
                mkdir((d / "data").c_str(), 0755);
                withMode(d, "data/file", 0640);
                symlink("data/file", (d / "middle").c_str());
                symlink((d / "middle").c_str(), (d / "out").c_str());
                return std::string("out");
            },
            {}, true, {{"data/file", kNew}}, {"out", "middle"}, {{"data/file", 0640}},
            {"data", "data/file", "middle", "out"}},
        {"dangling link: the target is created",
            [](const ScratchDir& d) {
                mkdir((d / "data").c_str(), 0755);
                symlink("data/file", (d / "out").c_str());
                return std::string("out");
            },
            {}, true, {{"data/file", kNew}}, {"out"}, {{"data/file", 0644}},
            {"data", "data/file", "out"}},
        {"hard link: only the given name is replaced",
            [](const ScratchDir& d) {
                withMode(d, "out", 0640);
                link((d / "out").c_str(), (d / "other").c_str());
                return std::string("out");
            },
            {}, true, {{"out", kNew}, {"other", kOld}}, {}, {{"out", 0640}, {"other", 0640}},
            {"other", "out"}},
        {"folder refusing new entries, writable file: written in place",
            [](const ScratchDir& d) {
                mkdir((d / "closed").c_str(), 0755);
                withMode(d, "closed/file", 0644);
                chown((d / "closed/file").c_str(), kNobody, kNobody);
                chmod((d / "closed").c_str(), 0555);
                return std::string("closed/file");
            },
            {RLIM_INFINITY, false, true}, true, {{"closed/file", kNew}}, {}, {},
            {"closed", "closed/file"}},
        {"folder refusing new entries, new file: refused",
            [](const ScratchDir& d) {
                mkdir((d / "closed").c_str(), 0555);
                return std::string("closed/file");
            },
            {RLIM_INFINITY, false, true}, false, {}, {}, {}, {"closed"}},
        {"file the user may not write: refused",
            [](const ScratchDir& d) { return withMode(d, "out", 0444); },
            {RLIM_INFINITY, false, true}, false, {{"out", kOld}}, {}, {{"out", 0444}}, {"out"}},
        {"name of 255 characters, new", [](const ScratchDir&) { return kLongName; }, {}, true,
            {{kLongName, kNew}}, {}, {}, {kLongName}},
        {"name of 255 characters, existing",
            [](const ScratchDir& d) { return withMode(d, kLongName, 0600); }, {}, true,
            {{kLongName, kNew}}, {}, {{kLongName, 0600}}, {kLongName}},
        {"file size limit reached: ended by SIGXFSZ",
            [](const ScratchDir& d) { return withMode(d, "out", 0644); },
            {4096, false, false, 0, 100000}, false, {{"out", kOld}}, {}, {}, {"out"}},
        {"file size limit reached, SIGXFSZ ignored: the write fails",
            [](const ScratchDir& d) { return withMode(d, "out", 0644); },
            {4096, true, false, 0, 100000}, false, {{"out", kOld}}, {}, {}, {"out"}},
    };
    return table;
}

TEST(FileReplacement, PolicyTable)
{
    for (bool named : {false, true}) {
        for (const Case& c : cases()) {
            SCOPED_TRACE(
                std::string(c.name) + (named ? ", named temporary" : ", unnamed temporary"));
            const mode_t mask = umask(022);
            ScratchDir dir(0755);
            const std::string path = dir / c.setUp(dir);
            const int status = replaceInChild(path, named, c.how);
            umask(mask);
            ASSERT_NE(status, 4 << 8) << "could not become nobody";
            EXPECT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, c.committed) << status;
            for (const auto& text : c.texts)
                EXPECT_EQ(readText(dir / text.first), text.second) << text.first;
            for (const std::string& name : c.links)
                EXPECT_TRUE(isLink(dir / name)) << name;
            for (const auto& mode : c.modes)
                EXPECT_EQ(modeOf(dir / mode.first), mode.second) << mode.first;
            chmod((dir / "closed").c_str(), 0755);
            EXPECT_EQ(allEntries(dir.path()), c.entries);
        }
    }
}

// The file written in place keeps its inode, so its other names see the new
// text too.
TEST(FileReplacement, InPlaceWriteKeepsTheFile)
{
    ScratchDir dir(0755);
    mkdir((dir / "closed").c_str(), 0755);
    dir.write("closed/file", kOld);
    chown((dir / "closed/file").c_str(), kNobody, kNobody);
    chmod((dir / "closed").c_str(), 0555);
    struct stat before, after;
    ASSERT_EQ(stat((dir / "closed/file").c_str(), &before), 0);
    Writer asOther;
    asOther.otherUser = true;
    EXPECT_EQ(replaceInChild(dir / "closed/file", false, asOther), 0);
    ASSERT_EQ(stat((dir / "closed/file").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(readText(dir / "closed/file"), kNew);
    chmod((dir / "closed").c_str(), 0755);
}

// A file of another user in a sticky folder (as in /tmp) may be written but
// not renamed over: it is written in place, like a file in a folder that
// takes no new entry, and keeps its owner and inode.
TEST(FileReplacement, AnotherUsersFileInAStickyFolderIsWrittenInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to write as a second user (nobody) a file root owns";
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        ScratchDir dir(0755);
        mkdir((dir / "shared").c_str(), 0755);
        chmod((dir / "shared").c_str(), 01777);
        dir.write("shared/file", kOld);
        chmod((dir / "shared/file").c_str(), 0666);
        struct stat before, after;
        ASSERT_EQ(stat((dir / "shared/file").c_str(), &before), 0);
        Writer asOther;
        asOther.otherUser = true;
        EXPECT_EQ(replaceInChild(dir / "shared/file", named, asOther), 0);
        ASSERT_EQ(stat((dir / "shared/file").c_str(), &after), 0);
        EXPECT_EQ(readText(dir / "shared/file"), kNew);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, 0u);
        EXPECT_EQ(modeOf(dir / "shared/file"), 0666u);
        EXPECT_EQ(allEntries(dir.path()), (std::vector<std::string>{"shared", "shared/file"}));
    }
}

// A socket cannot be opened by name, not even through /proc/self/fd: the
// descriptor the name stands for is written.
TEST(FileReplacement, WritesThroughASocketNamedThroughProc)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    {
        FileReplacement file;
        ASSERT_TRUE(file.open("/proc/self/fd/" + std::to_string(ends[0]))) << strerror(errno);
        ASSERT_TRUE(writeAll(file.fd(), kNew.data(), kNew.size()));
        ASSERT_TRUE(file.commit());
    }
    close(ends[0]);
    std::string got(kNew.size() + 1, '\0');
    const ssize_t n = readFull(ends[1], &got[0], got.size());
    close(ends[1]);
    ASSERT_GE(n, 0);
    got.resize(static_cast<size_t>(n));
    EXPECT_EQ(got, kNew);
}

// A name that stands for one of the process's own descriptors is written
// through that descriptor, never renamed over the file behind it: the file
// keeps what it held, the text goes where the descriptor's next write would
// (at the end, when it appends) and what the process writes to the
// descriptor afterwards follows it.
TEST(FileReplacement, NamesOfOwnDescriptorsWriteThroughThem)
{
    struct NameCase {
        const char* what;
        std::function<std::string(const ScratchDir&, int fd)> name;
        int flags; // how the descriptor was opened on a file holding kOld
        const char* before; // written to the descriptor before the replacement
        bool opens;
        std::string text; // the file at the end
    };
    const std::string pid = std::to_string(getpid());
    auto named = [](const std::string& prefix) {
        return [prefix](const ScratchDir&, int fd) { return prefix + std::to_string(fd); };
    };
    const std::vector<NameCase> table = {
        {"/proc/self/fd, appending", named("/proc/self/fd/"), O_WRONLY | O_APPEND, "", true,
            kOld + kNew + "after\n"},
        {"/dev/fd, emptied (>)", named("/dev/fd/"), O_WRONLY | O_TRUNC, "before\n", true,
            "before\n" + kNew + "after\n"},
        {"/proc/<pid>/fd", named("/proc/" + pid + "/fd/"), O_WRONLY | O_APPEND, "", true,
            kOld + kNew + "after\n"},
        {"/proc/thread-self/fd", named("/proc/thread-self/fd/"), O_RDWR | O_APPEND, "", true,
            kOld + kNew + "after\n"},
        {"/dev/./fd spelt another way", named("/dev/./fd/"), O_WRONLY | O_APPEND, "", true,
            kOld + kNew + "after\n"},
        {"a link to /dev/fd/N",
            [](const ScratchDir& d, int fd) {
                symlink(("/dev/fd/" + std::to_string(fd)).c_str(), (d / "link").c_str());
                return d / "link";
            },
            O_WRONLY | O_APPEND, "", true, kOld + kNew + "after\n"},
        {"open for reading only: refused", named("/dev/fd/"), O_RDONLY, "", false, kOld},
    };
    for (const NameCase& c : table) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.write("file", kOld);
        const int fd = open((dir / "file").c_str(), c.flags | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat before, after;
        ASSERT_EQ(fstat(fd, &before), 0);
        ASSERT_TRUE(writeAll(fd, c.before, strlen(c.before)));
        {
            FileReplacement file;
            const bool opened = file.open(c.name(dir, fd));
            EXPECT_EQ(opened, c.opens) << strerror(errno);
            if (opened) {
                ASSERT_TRUE(writeAll(file.fd(), kNew.data(), kNew.size()));
                ASSERT_TRUE(file.commit()) << strerror(errno);
                ASSERT_TRUE(writeAll(fd, "after\n", 6));
            } else {
                EXPECT_EQ(errno, EBADF);
            }
        }
        close(fd);
        EXPECT_EQ(readText(dir / "file"), c.text);
        ASSERT_EQ(stat((dir / "file").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        for (const std::string& name : dir.entries())
            EXPECT_TRUE(name == "file" || name == "link") << name;
    }
}

// A socket bound at path: a listening stream socket, or a datagram one.
int boundSocket(const std::string& path, int type)
{
    const int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || (type == SOCK_STREAM && listen(fd, 4) != 0))
        ADD_FAILURE() << "cannot bind " << path << ": " << strerror(errno);
    return fd;
}

// What the first connection to a listening socket sends until its end.
std::string received(int listener)
{
    const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    std::string got(4096, '\0');
    const ssize_t n = peer >= 0 ? readFull(peer, &got[0], got.size()) : -1;
    if (peer >= 0)
        close(peer);
    got.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return got;
}

// A stream socket named by its path is connected to and written through,
// whatever the length of the path; a datagram socket or one nobody listens
// on is refused with the reason.
TEST(FileReplacement, SocketPathsAreConnectedTo)
{
    ScratchDir dir;
    const std::string deep = dir / (std::string(100, 'd') + "/" + std::string(60, 'e'));
    std::filesystem::create_directories(deep);

    const int listener = boundSocket(dir / "s.sock", SOCK_STREAM);
    const int far = boundSocket(dir / "far.sock", SOCK_STREAM);
    ASSERT_EQ(rename((dir / "far.sock").c_str(), (deep + "/far.sock").c_str()), 0);
    for (const std::string& path : {dir / "s.sock", deep + "/far.sock"}) {
        SCOPED_TRACE(path.size() > 108 ? "path longer than an address holds" : "short path");
        FileReplacement file;
        ASSERT_TRUE(file.open(path)) << strerror(errno);
        ASSERT_TRUE(writeAll(file.fd(), kNew.data(), kNew.size()));
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(received(path == dir / "s.sock" ? listener : far), kNew);
    }
    close(listener);
    close(far);

    const int datagram = boundSocket(dir / "d.sock", SOCK_DGRAM);
    const int gone = boundSocket(dir / "gone.sock", SOCK_STREAM);
    close(gone);
    const std::vector<std::pair<std::string, int>> refused
        = {{"d.sock", EPROTOTYPE}, {"gone.sock", ECONNREFUSED}};
    for (const auto& r : refused) {
        FileReplacement file;
        EXPECT_FALSE(file.open(dir / r.first)) << r.first;
        EXPECT_EQ(errno, r.second) << r.first << ": " << strerror(errno);
    }
    close(datagram);
}

// Every signal whose default action ends the process, SIGKILL aside.
std::vector<int> endingSignals()
{
    std::vector<int> signals = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
        SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
        SIGIO, SIGSYS, SIGSTKFLT, SIGPWR, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
    return signals;
}

TEST(FileReplacement, ASignalDuringTheWriteLeavesTheOldFileAndNoTemporary)
{
    for (bool named : {false, true}) {
        for (int signal : endingSignals()) {
            SCOPED_TRACE(std::string(strsignal(signal)) + (named ? ", named" : ", unnamed"));
            ScratchDir dir;
            const std::string path = dir.write("out", kOld);
            Writer raising;
            raising.signal = signal;
            raising.size = 100000;
            const int status = replaceInChild(path, named, raising);
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_EQ(readText(path), kOld);
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"out"});
        }
    }
}

TEST(FileReplacement, DroppedWithoutCommitLeavesTheOldFile)
{
    for (bool named : {false, true}) {
        ScratchDir dir;
        const std::string path = dir.write("out", kOld);
        useNamedTemporariesForTesting(named);
        {
            FileReplacement file;
            ASSERT_TRUE(file.open(path));
            ASSERT_EQ(write(file.fd(), "half", 4), 4);
        }
        useNamedTemporariesForTesting(false);
        EXPECT_EQ(readText(path), kOld);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"out"});
    }
}

// Starts a replacement of out in dir with the new text, prepared, so that
// its temporary has a name whichever kind it is; in a child.
bool startPrepared(FileReplacement& file, const ScratchDir& dir, const std::string& out)
{
    return file.open(dir / out) && writeAll(file.fd(), kNew.data(), kNew.size()) && file.prepare();
}

// The name of the one prepared temporary in dir.
std::string temporaryIn(const ScratchDir& dir)
{
    for (const std::string& name : dir.entries())
        if (name.rfind(".quiran-", 0) == 0)
            return name;
    return "";
}

// A file renamed onto the temporary's name (another process's, as one of
// the same number in another pid namespace could make) stays when the
// replacement is dropped or a signal ends the run, and is never put in
// place of the target.
TEST(FileReplacement, AFileRenamedOntoTheTemporaryIsLeftAlone)
{
    const std::string kForeign = "another program's file\n";
    enum class End { discard, signal, commit };
    for (bool named : {false, true}) {
        for (End end : {End::discard, End::signal, End::commit}) {
            SCOPED_TRACE(std::string(named ? "named" : "unnamed") + ", end "
                + std::to_string(static_cast<int>(end)));
            ScratchDir dir;
            const std::string path = dir.write("out", kOld);
            const pid_t child = fork();
            if (child == 0) {
                useNamedTemporariesForTesting(named);
                std::signal(SIGTERM, SIG_DFL);
                FileReplacement file;
                if (!startPrepared(file, dir, "out"))
                    _exit(1);
                const std::string temporary = temporaryIn(dir);
                dir.write("foreign", kForeign);
                if (temporary.empty()
                    || rename((dir / "foreign").c_str(), (dir / temporary).c_str()) != 0)
                    _exit(2);
                if (end == End::discard)
                    file.discard();
                else if (end == End::signal)
                    raise(SIGTERM);
                else if (file.commit() || errno != ESTALE)
                    _exit(3);
                _exit(0);
            }
            int status = -1;
            waitpid(child, &status, 0);
            if (end == End::signal)
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
            else
                EXPECT_EQ(status, 0);
            EXPECT_EQ(readText(path), kOld);
            const std::string temporary = temporaryIn(dir);
            ASSERT_FALSE(temporary.empty());
            EXPECT_EQ(readText(dir / temporary), kForeign);
            EXPECT_EQ(dir.entries(), (std::vector<std::string>{temporary, "out"}));
        }
    }
}

// A file renamed onto the temporary's name as it is put in place is never
// taken for the text written, nor removed. Landing before the temporary
// moves, it fails the commit (ESTALE): where names can be exchanged, the
// old file (or the absence of one) is back in place and the other file
// under the temporary's name; where the file system renames only plainly,
// the failure is all that is left to report. Landing later, it takes the
// place of the old file the exchange left there, or lands as that file
// goes, and stays.
TEST(FileReplacement, AFileRenamedOntoTheTemporaryAsItIsPutInPlace)
{
    const std::string kForeign = "another program's file\n";
    enum class Lands { never, beforeTheMove, afterTheMove, asTheOldFileGoes };
    struct RaceCase {
        const char* what;
        bool plain; // renames as on a file system without exchange
        bool hadFile;
        Lands lands; // when a file lands on the temporary's name
        bool committed; // else failed with ESTALE
        std::string out; // the target afterwards; "" for none
        bool foreignAtTemporary; // the other file is found under the temporary's name
    };
    const std::vector<RaceCase> table = {
        {"old file, nothing lands", false, true, Lands::never, true, kNew, false},
        {"no old file, nothing lands", false, false, Lands::never, true, kNew, false},
        {"old file, lands before", false, true, Lands::beforeTheMove, false, kOld, true},
        {"no old file, lands before", false, false, Lands::beforeTheMove, false, "", true},
        {"old file, lands after", false, true, Lands::afterTheMove, true, kNew, true},
        {"no old file, lands after", false, false, Lands::afterTheMove, true, kNew, true},
        {"old file, lands as it goes", false, true, Lands::asTheOldFileGoes, true, kNew, true},
        {"plain, old file, nothing lands", true, true, Lands::never, true, kNew, false},
        {"plain, no old file, nothing lands", true, false, Lands::never, true, kNew, false},
        {"plain, old file, lands before", true, true, Lands::beforeTheMove, false, kForeign, false},
        {"plain, no old file, lands before", true, false, Lands::beforeTheMove, false, kForeign,
            false},
        {"plain, old file, lands after", true, true, Lands::afterTheMove, true, kNew, true},
        {"plain, no old file, lands after", true, false, Lands::afterTheMove, true, kNew, true},
    };
    for (bool named : {false, true}) {
        for (const RaceCase& c : table) {
            SCOPED_TRACE(std::string(c.what) + (named ? ", named" : ", unnamed"));
            ScratchDir dir;
            if (c.hadFile)
                dir.write("out", kOld);
            const std::string foreign = dir.write("foreign", kForeign);
            const std::map<Lands, PutStep> steps
                = {{Lands::beforeTheMove, PutStep::checked}, {Lands::afterTheMove, PutStep::moved},
                    {Lands::asTheOldFileGoes, PutStep::setAside}};
            const pid_t child = fork();
            if (child == 0) {
                useNamedTemporariesForTesting(named);
                usePlainRenamesForTesting(c.plain);
                onPuttingInPlaceForTesting([&](PutStep step, int folder, const std::string& name) {
                    if (c.lands != Lands::never && step == steps.at(c.lands)
                        && renameat(AT_FDCWD, foreign.c_str(), folder, name.c_str()) != 0)
                        _exit(2);
                });
                FileReplacement file;
                if (!startPrepared(file, dir, "out"))
                    _exit(1);
                const bool committed = file.commit();
                _exit(committed ? 0 : errno == ESTALE ? 3 : 4);
            }
            int status = -1;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), c.committed ? 0 : 3);
            EXPECT_EQ(fileExists(dir / "out") ? readText(dir / "out") : "", c.out);
            const std::string temporary = temporaryIn(dir);
            EXPECT_EQ(!temporary.empty(), c.foreignAtTemporary);
            std::vector<std::string> left;
            if (!temporary.empty()) {
                EXPECT_EQ(readText(dir / temporary), kForeign);
                left.push_back(temporary);
            }
            if (c.lands == Lands::never)
                left.push_back("foreign");
            if (!c.out.empty())
                left.push_back("out");
            EXPECT_EQ(dir.entries(), left);
        }
    }
}

// Where the folder the old file is set aside in is taken by another
// program's, the old file still goes and the other folder stays.
TEST(FileReplacement, AnotherFolderWhereTheOldFileGoesAsideIsLeftAlone)
{
    ScratchDir dir;
    const std::string path = dir.write("out", kOld);
    const pid_t child = fork();
    if (child == 0) {
        onPuttingInPlaceForTesting([&](PutStep step, int folder, const std::string& name) {
            if (step == PutStep::checked && mkdirat(folder, (name + ".old").c_str(), 0755) != 0)
                _exit(2);
        });
        FileReplacement file;
        _exit(startPrepared(file, dir, "out") && file.commit() ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readText(path), kNew);
    const std::vector<std::string> left = dir.entries();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].rfind(".quiran-", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(dir / left[0])) << left[0];
    EXPECT_EQ(left[1], "out");
}

// A host that forks while its output is prepared: the child, whether it
// makes an output of its own and is ended by a signal or drops the copy of
// the host's it inherited, leaves the host's temporary, and the host's
// commit puts the new text in place.
TEST(FileReplacement, AForkedChildLeavesTheParentsTemporary)
{
    enum class Child { ownOutputThenSignal, dropsItsCopy };
    for (bool named : {false, true}) {
        for (Child run : {Child::ownOutputThenSignal, Child::dropsItsCopy}) {
            SCOPED_TRACE(std::string(named ? "named" : "unnamed")
                + (run == Child::dropsItsCopy ? ", child drops its copy" : ", child signalled"));
            ScratchDir dir;
            const std::string path = dir.write("out", kOld);
            const pid_t host = fork();
            if (host == 0) {
                useNamedTemporariesForTesting(named);
                std::signal(SIGTERM, SIG_DFL);
                FileReplacement file;
                if (!startPrepared(file, dir, "out"))
                    _exit(1);
                const pid_t child = fork();
                if (child == 0) {
                    if (run == Child::dropsItsCopy) {
                        file.discard();
                        _exit(0);
                    }
                    FileReplacement own;
                    if (startPrepared(own, dir, "child's"))
                        raise(SIGTERM);
                    _exit(1);
                }
                int status = -1;
                waitpid(child, &status, 0);
                const bool ended = run == Child::dropsItsCopy
                    ? status == 0
                    : WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
                if (!ended)
                    _exit(2);
                _exit(file.commit() ? 0 : 3);
            }
            int status = -1;
            waitpid(host, &status, 0);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(readText(path), kNew);
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"out"});
        }
    }
}

TEST(FileReplacement, AGivenModeIsTheResultsMode)
{
    ScratchDir dir;
    const std::string path = dir.write("out", kOld);
    chmod(path.c_str(), 0644);
    FileReplacement file;
    ASSERT_TRUE(file.open(path, 0600));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(modeOf(path), 0600u);
}

// Links are followed as the system follows them: 40 in a row, not one
// more. The system's own open of each name is the oracle.
TEST(FileReplacement, LinkChainsEndWhereTheSystemsDo)
{
    struct ChainCase {
        const char* what;
        int links; // a chain of links out0 -> out1 -> ... -> file; 0: a loop
        int error; // 0: replaced
    };
    const std::vector<ChainCase> table
        = {{"a loop", 0, ELOOP}, {"40 links", 40, 0}, {"41 links", 41, ELOOP}};
    for (const ChainCase& c : table) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        if (c.links == 0) {
            ASSERT_EQ(symlink("out1", (dir / "out0").c_str()), 0);
            ASSERT_EQ(symlink("out0", (dir / "out1").c_str()), 0);
        } else {
            dir.write("file", kOld);
            for (int i = 0; i < c.links; ++i) {
                const std::string next = i + 1 < c.links ? "out" + std::to_string(i + 1) : "file";
                ASSERT_EQ(symlink(next.c_str(), (dir / ("out" + std::to_string(i))).c_str()), 0);
            }
        }
        const int system = open((dir / "out0").c_str(), O_WRONLY | O_CLOEXEC);
        EXPECT_EQ(system < 0 ? errno : 0, c.error) << "the system's open";
        if (system >= 0)
            close(system);
        FileReplacement file;
        const bool opened = file.open(dir / "out0");
        EXPECT_EQ(opened ? 0 : errno, c.error) << strerror(errno);
        if (opened) {
            ASSERT_TRUE(writeAll(file.fd(), kNew.data(), kNew.size()));
            ASSERT_TRUE(file.commit()) << strerror(errno);
            EXPECT_EQ(readText(dir / "file"), kNew);
            EXPECT_TRUE(isLink(dir / "out0"));
        }
    }
}

// A name of a descriptor folder itself, not of a descriptor in it, is a
// folder, refused as the system refuses it.
TEST(FileReplacement, ADescriptorFolderIsAFolder)
{
    for (const char* name : {"/proc/self/fd/", "/dev/fd/", "/proc/self/fd/.", "/dev/fd/.."}) {
        SCOPED_TRACE(name);
        const int system = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        EXPECT_EQ(system < 0 ? errno : 0, EISDIR) << "the system's open";
        FileReplacement file;
        EXPECT_FALSE(file.open(name));
        EXPECT_EQ(errno, EISDIR) << strerror(errno);
    }
}

// Hides /proc in a mount namespace of the calling process's own; false
// when the system refuses one.
bool hideProc()
{
    return unshare(CLONE_NEWNS) == 0
        && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

// How the temporary of a run ended in a renamed folder was made.
struct RenamedFolderRun {
    const char* what;
    bool hidesProc; // no /proc: named from the start
    bool named; // forced to be named from the start
    bool prepared; // named when prepared
};

// In a child: replaces out/file, renames out to moved and ends by SIGTERM.
// The child's wait status (exit 5: /proc could not be hidden).
int endInARenamedFolder(const ScratchDir& dir, const RenamedFolderRun& run)
{
    mkdir((dir / "out").c_str(), 0755);
    dir.write("out/file", kOld);
    const pid_t child = fork();
    if (child == 0) {
        if (run.hidesProc && !hideProc())
            _exit(5);
        useNamedTemporariesForTesting(run.named);
        std::signal(SIGTERM, SIG_DFL);
        FileReplacement file;
        if (!file.open(dir / "out/file") || !writeAll(file.fd(), kNew.data(), kNew.size())
            || (run.prepared && !file.prepare()))
            _exit(1);
        if (rename((dir / "out").c_str(), (dir / "moved").c_str()) != 0)
            _exit(2);
        raise(SIGTERM);
        _exit(3);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

// The run ended by SIGTERM and left the old file alone in the renamed
// folder.
void expectNoTemporaryLeft(const ScratchDir& dir, int status)
{
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(allEntries(dir.path()), (std::vector<std::string>{"moved", "moved/file"}));
    EXPECT_EQ(readText(dir / "moved/file"), kOld);
}

// A named temporary goes with the signal that ends the run even when its
// folder was renamed in the meantime: it is removed from the folder's
// descriptor, not by its old path.
TEST(FileReplacement, ASignalRemovesTheTemporaryOfARenamedFolder)
{
    const std::vector<RenamedFolderRun> table = {
        {"named temporary", false, true, false},
        {"named temporary, prepared", false, true, true},
        {"unnamed temporary, named when prepared", false, false, true},
    };
    for (const RenamedFolderRun& run : table) {
        SCOPED_TRACE(run.what);
        ScratchDir dir;
        expectNoTemporaryLeft(dir, endInARenamedFolder(dir, run));
    }
}

// Without /proc, temporaries are named from the start, and go as well.
TEST(FileReplacement, ASignalRemovesTheTemporaryOfARenamedFolderWithoutProc)
{
    ScratchDir dir;
    const int status = endInARenamedFolder(dir, {"no /proc", true, false, false});
    if (WIFEXITED(status) && WEXITSTATUS(status) == 5)
        GTEST_SKIP() << "the system refuses a mount namespace in which to hide /proc";
    expectNoTemporaryLeft(dir, status);
}

} // namespace

namespace {

// Once a program has taken the set of descriptors it was given, only those
// are written through by name, and only by their exact names; a name of a
// descriptor it opened itself is refused, as the caller's open of it would
// be, and the file behind it is not touched.
TEST(FileReplacement, OnlyGivenDescriptorsAreWrittenThroughOnceTheSetIsTaken)
{
    struct NameCase {
        const char* what;
        std::function<std::string(const ScratchDir&, int given, int own)> name;
        bool opens;
        std::string givenText; // the file behind each descriptor at the end
        std::string ownText;
    };
    auto numbered = [](const std::string& prefix, bool given) {
        return [prefix, given](const ScratchDir&, int g, int o) {
            return prefix + std::to_string(given ? g : o);
        };
    };
    const std::vector<NameCase> table = {
        {"/dev/fd/N, given", numbered("/dev/fd/", true), true, kOld + kNew, kOld},
        {"/proc/self/fd/N, given", numbered("/proc/self/fd/", true), true, kOld + kNew, kOld},
        {"/dev/fd/0N, given but spelt with a leading zero", numbered("/dev/fd/0", true), false,
            kOld, kOld},
        {"/proc/self/fd/N, opened since", numbered("/proc/self/fd/", false), false, kOld, kOld},
        {"/dev/fd/N, opened since", numbered("/dev/fd/", false), false, kOld, kOld},
        {"a link to /proc/self/fd/N, opened since",
            [](const ScratchDir& d, int, int own) {
                symlink(("/proc/self/fd/" + std::to_string(own)).c_str(), (d / "link").c_str());
                return d / "link";
            },
            false, kOld, kOld},
    };
    for (const NameCase& c : table) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.write("given", kOld);
        dir.write("own", kOld);
        const pid_t child = fork();
        if (child == 0) {
            const int given = open((dir / "given").c_str(), O_WRONLY | O_APPEND);
            takeGivenDescriptors();
            const int own = open((dir / "own").c_str(), O_WRONLY | O_APPEND);
            FileReplacement file;
            if (!file.open(c.name(dir, given, own)))
                _exit(errno == ENOENT ? 1 : 2);
            _exit(writeAll(file.fd(), kNew.data(), kNew.size()) && file.commit() ? 0 : 3);
        }
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), c.opens ? 0 : 1);
        EXPECT_EQ(readText(dir / "given"), c.givenText);
        EXPECT_EQ(readText(dir / "own"), c.ownText);
        for (const std::string& name : dir.entries())
            EXPECT_TRUE(name == "given" || name == "own" || name == "link") << name;
    }
}

// A name of another process's descriptor (this one's, seen from a child):
// a named file is replaced by its name, a pipe written through; a file that
// has no name is refused and nothing is made from the link's text.
TEST(FileReplacement, AnotherProcesssDescriptors)
{
    ScratchDir dir;
    const std::string proc = "/proc/" + std::to_string(getpid()) + "/fd/";
    const std::string gone = dir.write("gone", kOld);
    const int goneFd = open(gone.c_str(), O_RDWR | O_CLOEXEC);
    unlink(gone.c_str());
    const std::string memoryName = "quiran-test-" + std::to_string(getpid());
    const int memory = memfd_create(memoryName.c_str(), MFD_CLOEXEC);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    ASSERT_GE(goneFd, 0);
    ASSERT_GE(memory, 0);
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        const std::string live = dir.write("live", kOld);
        const int liveFd = open(live.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(liveFd, 0);
        EXPECT_EQ(replaceInChild(proc + std::to_string(liveFd), named, Writer()), 0);
        EXPECT_EQ(readText(live), kNew);
        close(liveFd);
        EXPECT_EQ(replaceInChild(proc + std::to_string(ends[1]), named, Writer()), 0);
        std::string got(kNew.size(), '\0');
        EXPECT_EQ(readFull(ends[0], &got[0], got.size()), static_cast<ssize_t>(kNew.size()));
        EXPECT_EQ(got, kNew);
        for (const int fd : {goneFd, memory}) {
            EXPECT_EQ(replaceInChild(proc + std::to_string(fd), named, Writer()), 1 << 8) << fd;
            struct stat held;
            ASSERT_EQ(fstat(fd, &held), 0);
            EXPECT_EQ(held.st_size, fd == goneFd ? static_cast<off_t>(kOld.size()) : 0);
        }
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"live"});
        EXPECT_FALSE(std::filesystem::exists("/memfd:" + memoryName + " (deleted)"));
    }
    for (const int fd : {goneFd, memory, ends[0], ends[1]})
        close(fd);
}

// A name just under the system's limit, in folders of their own below
// root, whose last folder leaves no room for a temporary's name.
std::string nameNearTheLimit(const std::string& root)
{
    const size_t length = PATH_MAX - 6;
    std::string path = root;
    while (length - path.size() > 12) {
        path += "/" + std::string(std::min<size_t>(200, length - path.size() - 12), 'd');
        mkdir(path.c_str(), 0755);
    }
    return path + "/" + std::string(length - path.size() - 1, 'n');
}

// A temporary is made and renamed from its folder's descriptor, so a name
// that leaves no room for a temporary's path is replaced all the same, and
// a signal still removes a named temporary there.
TEST(FileReplacement, ANameJustUnderThePathLimit)
{
    for (bool named : {false, true}) {
        for (bool existing : {false, true}) {
            for (int signal : {0, SIGTERM}) {
                SCOPED_TRACE(std::string(named ? "named" : "unnamed") + " temporary, "
                    + (existing ? "existing file" : "new file")
                    + (signal != 0 ? ", ended by SIGTERM" : ""));
                ScratchDir dir;
                const std::string path = nameNearTheLimit(dir.path());
                ASSERT_EQ(path.size(), static_cast<size_t>(PATH_MAX - 6));
                if (existing)
                    writeText(path, kOld);
                Writer how;
                how.signal = signal;
                const int status = replaceInChild(path, named, how);
                EXPECT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, signal == 0) << status;
                EXPECT_EQ(readText(path), signal == 0 ? kNew : existing ? kOld : "");
                const std::vector<std::string> left = existing || signal == 0
                    ? std::vector<std::string>{path.substr(path.rfind('/') + 1)}
                    : std::vector<std::string>{};
                EXPECT_EQ(allEntries(path.substr(0, path.rfind('/'))), left);
            }
        }
    }
}

} // namespace
