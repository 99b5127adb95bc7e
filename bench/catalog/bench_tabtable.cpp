// Times the search and the sort of a generated 10^6-row tab table file
// against awk and sort doing the same work on the same file, and prints the
// ratios (below 1: the table is faster). The parse of the whole text and
// the sort of the parsed table are also timed on their own.
//
// Search: rows with mag between 10 and 12, from the file into a table,
// against awk printing the same rows to a file. Sort: the file read into a
// table, sorted by mag and saved, against sort -g on the mag field (one
// thread, C locale) writing a file; the same by id against sort -n, whose
// digit-by-digit order is the table's order for the 19-digit ids. The ids
// are a run of 10^6 consecutive numbers in random order, so about a thousand
// of them read as each double and most comparisons are ties of doubles: the
// sort by id alone is also timed against the sort by mag alone. Each time is
// the best of three runs.
#include "TabTable.h"
#include "benchScratch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

const int kRows = 1000000;
const int kRuns = 3;

// 19 digits: doubles 1024 apart near it.
const unsigned long long kFirstId = 5853498713190000000ULL;

// id, ra, dec, mag, name; mag uniform in 5..25, so a tenth lies in 10..12.
void writeTable(const std::string& path)
{
    std::vector<unsigned long long> ids(kRows);
    std::iota(ids.begin(), ids.end(), kFirstId);
    std::shuffle(ids.begin(), ids.end(), std::mt19937(54321));
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fprintf(out, "generated stars\nid\tra\tdec\tmag\tname\n--\t--\t---\t---\t----\n");
    std::mt19937 rng(12345);
    for (int i = 0; i < kRows; ++i) {
        double ra = rng() % 360000000 / 1e6;
        double dec = static_cast<int>(rng() % 180000000) / 1e6 - 90;
        double mag = 5 + rng() % 20000 / 1e3;
        std::fprintf(out, "%llu\t%.6f\t%.6f\t%.3f\tstar%07d\n", ids[i], ra, dec, mag, i + 1);
    }
    if (std::fclose(out) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// Best time of work; prepare runs untimed before each run.
double seconds(const std::function<void()>& work, const std::function<void()>& prepare = {})
{
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        if (prepare)
            prepare();
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Runs a program with its standard output in outPath, in the C locale.
void runTool(std::vector<std::string> args, const std::string& outPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> env = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    pid_t pid;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0
        || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
}

long countLines(const std::string& path)
{
    std::ifstream in(path);
    long lines = 0;
    std::string line;
    while (std::getline(in, line))
        ++lines;
    return lines;
}

char* readWhole(const std::string& path)
{
    struct stat st;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    size_t size = static_cast<size_t>(st.st_size);
    char* text = static_cast<char*>(std::malloc(size + 1));
    size_t done = 0;
    while (text != nullptr && done < size) {
        ssize_t n = read(fd, text + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    if (text == nullptr || done != size) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    text[size] = '\0';
    return text;
}

// The time of a sort alone by column, the table read afresh before each run.
double sortAlone(const std::string& table, const char* column)
{
    char name[16];
    std::snprintf(name, sizeof name, "%s", column);
    char* names[] = {name};
    TabTable t;
    return seconds(
        [&] {
            if (t.sort(1, names, 1) != 0)
                std::exit(1);
        },
        [&] {
            if (t.init(readWhole(table), 0, 1) != 0)
                std::exit(1);
        });
}

// The time of the file read into a table, sorted by column and saved.
double sortWhole(const std::string& table, const char* column, const std::string& out)
{
    char name[16];
    std::snprintf(name, sizeof name, "%s", column);
    char* names[] = {name};
    return seconds([&] {
        TabTable t;
        if (t.init(readWhole(table), 0, 1) != 0 || t.sort(1, names, 1) != 0
            || t.save(out.c_str()) != 0)
            std::exit(1);
    });
}

// The first field of each line of a file that begins with a digit.
std::vector<std::string> idsIn(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> ids;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] >= '0' && line[0] <= '9')
            ids.push_back(line.substr(0, line.find('\t')));
    }
    return ids;
}

} // namespace

int main()
{
    std::string dir = makeBenchScratch("bench_tab");
    std::string table = dir + "/stars.tab";
    writeTable(table);
    struct stat st;
    stat(table.c_str(), &st);
    std::printf("table: %d rows, %.1f MB\n", kRows, st.st_size / 1e6);

    char colName[] = "mag";
    char lo[] = "10";
    char hi[] = "12";
    char* names[] = {colName};
    char* mins[] = {lo};
    char* maxs[] = {hi};
    int found = 0;
    double ours = seconds([&] {
        TabTable result;
        if (result.search(table.c_str(), 1, names, mins, maxs, INT_MAX) != 0)
            std::exit(1);
        found = result.numRows();
    });
    std::string awkOut = dir + "/awk.out";
    double awk = seconds([&] {
        runTool({"awk", "-F", "\t", "FNR > 3 && $4 >= 10 && $4 <= 12", table}, awkOut);
    });
    std::printf("search mag 10..12: tabtable %.3f s, awk %.3f s, ratio %.2f (rows %d / %ld)\n",
        ours, awk, ours / awk, found, countLines(awkOut));

    double read = 0;
    {
        TabTable t;
        char* text = nullptr;
        read = seconds(
            [&] {
                if (t.init(text, 0, 1) != 0)
                    std::exit(1);
            },
            [&] { text = readWhole(table); });
    }
    double byMag = sortAlone(table, "mag");
    double byId = sortAlone(table, "id");
    std::printf("read whole text: tabtable %.3f s; sort alone: by mag %.3f s, by id %.3f s, "
                "ratio id/mag %.2f\n",
        read, byMag, byId, byId / byMag);

    std::string sortedOurs = dir + "/sorted.tab";
    double oursSort = sortWhole(table, "mag", sortedOurs);
    std::string sortedTool = dir + "/sorted.out";
    double tool = seconds([&] {
        runTool({"sort", "-t", "\t", "-k4,4g", "--parallel=1", table}, sortedTool);
    });
    std::printf("sort by mag: tabtable %.3f s (read, sort, save), sort -g %.3f s, ratio %.2f\n",
        oursSort, tool, oursSort / tool);

    oursSort = sortWhole(table, "id", sortedOurs);
    tool = seconds([&] {
        runTool({"sort", "-t", "\t", "-k1,1n", "--parallel=1", table}, sortedTool);
    });
    std::printf("sort by id: tabtable %.3f s (read, sort, save), sort -n %.3f s, ratio %.2f\n",
        oursSort, tool, oursSort / tool);
    // Distinct ids have one order: a table sorted otherwise times nothing.
    if (idsIn(sortedOurs) != idsIn(sortedTool)) {
        std::fprintf(stderr, "the ids sorted by the table and by sort -n differ\n");
        return 1;
    }

    return removeBenchScratch(dir) ? 0 : 1;
}
