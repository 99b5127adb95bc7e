// Times the root load of a generated catalogue configuration of 40,000
// entries through a "file:" URL against a plain python reader that splits
// the same file into a dictionary per entry, in alternating turns, best of
// seven each; python times its reading only, not its own start. The loaded
// directory is checked against python's reading in the same run.
//
// Then times the loading of configurations of 10,000 and 40,000 entries
// (parsed from memory, loaded as the root configuration through a "file:"
// URL, and merged by a reload), and measures the heap held by a local
// catalogue after its table file changed and was read again 20 times, as a
// multiple of what one reading holds. Each time is the best of three runs.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CatalogInfo.h"
#include "astroCatalog.h"
#include "benchScratch.h"

namespace {

const int kRuns = 3;
const int kPeerTurns = 7;
const int kPeerEntries = 40000;
const int kTableRows = 100000;
const int kReloads = 20;

// n catalogue entries; the addresses are never contacted.
std::string configText(int n, const std::string& prefix = "Generated")
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        text += "serv_type: catalog\nlong_name: " + prefix + " Catalog " + k
            + "\nshort_name: " + prefix + k + "\nurl: http://127.0.0.1:9/cat" + k
            + "?ra=%ra&dec=%dec&r=%r2&n=%n\n" + "symbol: mag circle 15-$mag\n\n";
    }
    return text;
}

// Best wall time of kRuns calls, in seconds.
double best(const std::function<void()>& work)
{
    double bestTime = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        if (d.count() < bestTime)
            bestTime = d.count();
    }
    return bestTime;
}

// The peer: the file's lines split at the first colon, a new dictionary at
// each serv_type line. It prints the seconds its reading took, the number
// of entries, then long_name, short_name, url and symbol of the first, the
// middle and the last entry, one per line.
const char* const kPythonReader = R"(import sys, time
def read(path):
    entries = []
    with open(path) as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line[0] == '#':
                continue
            key, _, value = line.partition(':')
            key = key.strip()
            if key == 'serv_type':
                entries.append({})
            entries[-1][key] = value.strip()
    return entries
start = time.perf_counter()
entries = read(sys.argv[1])
took = time.perf_counter() - start
print(took)
print(len(entries))
for e in (entries[0], entries[len(entries) // 2], entries[-1]):
    for key in ('long_name', 'short_name', 'url', 'symbol'):
        print(e[key])
)";

// Runs python3 on the script and the file; its output lines.
std::vector<std::string> runPython(
    const std::string& script, const std::string& file, const std::string& outPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string args[] = {"python3", script, file};
    std::string env[] = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    char* argv[] = {&args[0][0], &args[1][0], &args[2][0], nullptr};
    char* envp[] = {&env[0][0], &env[1][0], nullptr};
    pid_t pid;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv, envp) != 0
        || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "python3 failed\n");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::vector<std::string> lines;
    std::ifstream in(outPath);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What python printed after its time, from the entries of the loaded
// directory that carry the mark of a local file (an installation's
// catalogue list entry, added after them, does not).
std::vector<std::string> loadedFields()
{
    std::vector<const CatalogInfoEntry*> entries;
    for (const CatalogInfoEntry* e = CatalogInfo::first(); e != nullptr; e = e->next()) {
        if (e->localOrigin())
            entries.push_back(e);
    }
    std::vector<std::string> fields = {std::to_string(entries.size())};
    if (entries.empty())
        return fields;
    for (size_t i : {size_t(0), entries.size() / 2, entries.size() - 1}) {
        const CatalogInfoEntry* e = entries[i];
        for (const char* text : {e->longName(), e->shortName(), e->url(), e->symbol()})
            fields.push_back(text != nullptr ? text : "(unset)");
    }
    return fields;
}

void compareWithPython(const std::string& dir)
{
    const std::string path = dir + "/peer.cfg";
    const std::string script = dir + "/reader.py";
    std::ofstream(path) << configText(kPeerEntries);
    std::ofstream(script) << kPythonReader;
    setenv("CATLIB_CONFIG", ("file:" + path).c_str(), 1);

    double ours = 1e30;
    double peer = 1e30;
    std::vector<std::string> peerLines;
    for (int turn = 0; turn < kPeerTurns; ++turn) {
        peerLines = runPython(script, path, dir + "/reader.out");
        if (peerLines.empty())
            std::exit(1);
        peer = std::min(peer, std::atof(peerLines[0].c_str()));
        auto start = std::chrono::steady_clock::now();
        if (CatalogInfo::load() != 0)
            std::exit(1);
        std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        ours = std::min(ours, d.count());
    }
    std::vector<std::string> fields = loadedFields();
    bool same = std::equal(fields.begin(), fields.end(), peerLines.begin() + 1, peerLines.end());
    std::printf("root load of %d entries through a file: URL: %.3f s, python reader %.3f s, "
                "ratio %.2f (best of %d alternating turns; %s entries, %s)\n",
        kPeerEntries, ours, peer, ours / peer, kPeerTurns, fields[0].c_str(),
        same ? "fields as python read them" : "DIFFERS from python");
    if (!same)
        std::exit(1);
}

void timeLoading(const std::string& dir, int n)
{
    const std::string text = configText(n);
    double parse = best([&] {
        std::istringstream in(text);
        delete CatalogInfo::load(in, "bench");
    });

    const std::string path = dir + "/catalogs.cfg";
    std::ofstream(path) << text;
    setenv("CATLIB_CONFIG", ("file:" + path).c_str(), 1);
    double root = best([] {
        if (CatalogInfo::load() != 0)
            std::exit(1);
    });
    // Every other reload meets a configuration whose names all changed.
    int round = 0;
    double reload = best([&] {
        std::ofstream(path) << (++round % 2 ? configText(n, "Renamed") : text);
        if (CatalogInfo::reload() != 0)
            std::exit(1);
    });
    std::printf("config of %d entries (%.1f MB): parse %.3f s, root load %.3f s, reload %.3f s\n",
        n, text.size() / 1e6, parse, root, reload);
}

std::string tableText(int variant)
{
    std::string text
        = "generated stars " + std::to_string(variant) + "\nid\tra\tdec\tmag\n--\t--\t---\t---\n";
    char row[128];
    for (int i = 0; i < kTableRows; ++i) {
        std::snprintf(row, sizeof row, "%d\t%.6f\t%.6f\t%.2f\n", i, (i % 36000) / 100.0,
            (i % 18000) / 100.0 - 90, 5 + (i + variant) % 2000 / 100.0);
        text += row;
    }
    return text;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void measureReloads(const std::string& dir)
{
    const std::string path = dir + "/stars.tab";
    std::ofstream(path) << tableText(0);
    size_t before = heapInUse();
    AcHandle h = acOpen(path.c_str());
    if (h == nullptr || acNumCols(h) != 4)
        std::exit(1);
    size_t one = heapInUse() - before;
    for (int i = 1; i <= kReloads; ++i) {
        std::ofstream(path) << tableText(i);
        struct utimbuf times = {1000000 + i, 1000000 + i};
        utime(path.c_str(), &times);
        if (acNumCols(h) != 4 || acColNames(h) == nullptr)
            std::exit(1);
    }
    size_t after = heapInUse() - before;
    std::printf("local table of %d rows: one reading holds %.1f MB, after %d changed readings "
                "%.1f MB (x%.2f)\n",
        kTableRows, one / 1e6, kReloads, after / 1e6, static_cast<double>(after) / one);
    acClose(h);
}

} // namespace

int main()
{
    const std::string dir = makeBenchScratch("bench_cat");
    unsetenv("LUMEXA_CONFIG");
    compareWithPython(dir);
    timeLoading(dir, 10000);
    timeLoading(dir, 40000);
    measureReloads(dir);
    return removeBenchScratch(dir) ? 0 : 1;
}
