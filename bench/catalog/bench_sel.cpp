// Times quiran_sel on a generated local table of 10^6 rows against awk
// doing the same selection, and prints the ratios (below 1: quiran_sel is
// faster), with the resident memory of quiran_sel.
//
// Circle: a 60' circle around 10:00:00 +30:00:00, against an awk filter
// measuring the great-circle distance. Condition: radii 0 0 and mag
// between 10 and 14, against an awk test of the mag field. Both awk
// scripts print the rows as quiran_sel does, brace groups on one line.
// The condition is also timed against mawk printing the raw rows it keeps,
// the plain filter a user would write; there the two outputs must name the
// same rows in the same order.
//
// The two programs take turns; each time is the best of kTurns runs with
// the output going to /dev/null. One further run of each writes a file,
// and the two files must be equal byte for byte (the same rows, for the
// raw filter).
#include "benchScratch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int kRows = 1000000;
const int kTurns = 5;

// Positions fill a field of 4 by 4 degrees of sky around the search centre
// (RA 10h, Dec +30), so that a 60' circle holds about a fifth of them;
// mag is uniform in 5..25, so 10..14 holds another fifth.
void writeTable(const std::string& path)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fprintf(out,
        "generated stars\nid\tra\tdec\tmag\tname\tfield\n"
        "--\t--\t---\t---\t----\t-----\n");
    std::mt19937 rng(12345);
    // RA in milliseconds of time: 150 +- 2.31 degrees (4 degrees of sky at
    // Dec 30); Dec in hundredths of an arcsecond: 28 to 32 degrees.
    const long raLow = 35445600, raSpan = 1108800;
    const long decLow = 28L * 360000, decSpan = 4L * 360000;
    for (int i = 0; i < kRows; ++i) {
        long ra = raLow + static_cast<long>(rng() % raSpan);
        long dec = decLow + static_cast<long>(rng() % decSpan);
        double mag = 5 + rng() % 20000 / 1e3;
        std::fprintf(out, "%d\t%02ld:%02ld:%06.3f\t%02ld:%02ld:%05.2f\t%.3f\tstar%07d\tfield%03u\n",
            i + 1, ra / 3600000, ra / 60000 % 60, ra % 60000 / 1e3, dec / 360000, dec / 6000 % 60,
            dec % 6000 / 1e2, mag, i + 1, static_cast<unsigned>(rng() % 1000));
    }
    if (std::fclose(out) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// Prints a row as quiran_sel does: "{", the id, RA and Dec as
// "%s%2.2d:%2.2d:%s%.5f " (sign text: "-", else a blank for RA and nothing
// for Dec; "0" before seconds below 10), the other fields, "} ".
const char* const kPrintRow = R"(
function sexa(text, positive,    p, sign, whole) {
    split(text, p, ":")
    sign = substr(text, 1, 1) == "-" ? "-" : positive
    whole = p[1] < 0 ? -p[1] : p[1]
    return sprintf("%s%2.2d:%2.2d:%s%.5f ", sign, whole, p[2], p[3] < 10 ? "0" : "", p[3])
}
function value(text,    p, v) {
    split(text, p, ":")
    v = (p[1] < 0 ? -p[1] : p[1]) + (p[3] / 60 + p[2]) / 60
    return substr(text, 1, 1) == "-" ? -v : v
}
function printRow() {
    printf "{%s %s%s%s %s %s } ", $1, sexa($2, " "), sexa($3, ""), $4, $5, $6
}
)";

// Great-circle distance (haversine) from RA 150, Dec 30 degrees, in
// arcminutes.
const char* const kCircle = R"(
BEGIN { FS = "\t"; rad = atan2(0, -1) / 180; ra0 = 150 * rad; dec0 = 30 * rad }
NR > 3 {
    ra = value($2) * 15 * rad; dec = value($3) * rad
    s1 = sin((dec - dec0) / 2); s2 = sin((ra - ra0) / 2)
    h = s1 * s1 + cos(dec0) * cos(dec) * s2 * s2
    d = 2 * atan2(sqrt(h), sqrt(1 - h)) / rad * 60
    if (d <= 60 + 1e-9) printRow()
}
)";

const char* const kCondition = R"(
BEGIN { FS = "\t" }
NR > 3 && $4 >= 10 && $4 <= 14 { printRow() }
)";

struct Run {
    double seconds;
    long maxRssKb;
};

// Runs a program with standard output in outPath, in the C locale, with
// default signal dispositions; the run ends the benchmark when it fails.
Run runTool(std::vector<std::string> args, const std::string& outPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<std::string> env = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);

    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int status = 0;
    struct rusage usage;
    bool ok = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data()) == 0
        && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return {took.count(), usage.ru_maxrss};
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t countGroups(const std::string& text)
{
    size_t n = 0;
    for (char c : text)
        n += c == '{';
    return n;
}

// The first field of each brace group, in order.
std::vector<std::string> groupIds(const std::string& text)
{
    std::vector<std::string> ids;
    for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1))
        ids.push_back(text.substr(at + 1, text.find(' ', at) - at - 1));
    return ids;
}

// The first tab-separated field of each line, in order.
std::vector<std::string> lineIds(const std::string& text)
{
    std::vector<std::string> ids;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        ids.push_back(text.substr(at, std::min(text.find('\t', at), end) - at));
        at = end + 1;
    }
    return ids;
}

// Whether the outputs agree: equal bytes, or with a raw peer the same rows.
bool sameRows(const std::string& ours, const std::string& theirs, bool rawPeer)
{
    if (!rawPeer)
        return ours == theirs;
    return groupIds(ours) == lineIds(theirs);
}

// Times quiran_sel and the peer in turns, checks their outputs and prints
// the figures. False when the outputs differ.
bool compare(const char* what, const std::string& dir, const std::vector<std::string>& sel,
    const std::vector<std::string>& peer, bool rawPeer, double tableMb)
{
    double bestSel = 1e30, bestPeer = 1e30;
    long rssKb = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
        Run s = runTool(sel, "/dev/null");
        Run a = runTool(peer, "/dev/null");
        bestSel = std::min(bestSel, s.seconds);
        bestPeer = std::min(bestPeer, a.seconds);
        rssKb = std::max(rssKb, s.maxRssKb);
    }
    const std::string selOut = dir + "/sel.out", peerOut = dir + "/peer.out";
    runTool(sel, selOut);
    runTool(peer, peerOut);
    const std::string ours = readFile(selOut), theirs = readFile(peerOut);
    const bool same = sameRows(ours, theirs, rawPeer);
    const double rssMb = rssKb * 1024 / 1e6;
    std::printf("%s: quiran_sel %.3f s, %s %.3f s, ratio %.2f; %zu rows%s; quiran_sel resident "
                "%.1f MB (%.2f x the table)\n",
        what, bestSel, peer[0].c_str(), bestPeer, bestSel / bestPeer, countGroups(ours),
        same ? (rawPeer ? ", same rows" : ", same output") : ", OUTPUTS DIFFER", rssMb,
        rssMb / tableMb);
    return same && !ours.empty();
}

// awk running the row printer and the given script on the table.
std::vector<std::string> formattingAwk(const std::string& table, const char* script)
{
    return {"awk", std::string(kPrintRow) + script, table};
}

} // namespace

int main()
{
    const std::string dir = makeBenchScratch("bench_sel");
    const std::string table = dir + "/stars.tab";
    writeTable(table);
    struct stat st;
    if (stat(table.c_str(), &st) != 0) {
        std::perror(table.c_str());
        return 1;
    }
    const double tableMb = st.st_size / 1e6;
    std::printf("table: %d rows, %.1f MB\n", kRows, tableMb);

    const std::string program = QUIRAN_SEL_PROGRAM;
    bool same
        = compare("circle 60'", dir, {program, table, "10:00:00", "30:00:00", "0", "60", "0", "0"},
            formattingAwk(table, kCircle), false, tableMb);
    const std::vector<std::string> condition
        = {program, table, "10:00:00", "30:00:00", "0", "0", "0", "1", "mag", "10", "14"};
    same = compare("radii 0 0, mag 10..14", dir, condition, formattingAwk(table, kCondition), false,
               tableMb)
        && same;
    same = compare("radii 0 0, mag 10..14, raw rows", dir, condition,
               {"mawk", "-F", "\t", "NR > 3 && $4 >= 10 && $4 <= 14", table}, true, tableMb)
        && same;
    return removeBenchScratch(dir) && same ? 0 : 1;
}
