// Times the loading of generated catalogue configurations of 10,000 and
// 40,000 entries (parsed from memory, loaded as the root configuration
// through a "file:" URL, and merged by a reload), and measures the heap held by a local catalogue
// after its table file changed and was read again 20 times, as a multiple
// of what one reading holds. Each time is the best of three runs.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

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
    timeLoading(dir, 10000);
    timeLoading(dir, 40000);
    measureReloads(dir);
    return removeBenchScratch(dir) ? 0 : 1;
}
