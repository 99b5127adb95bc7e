// The scratch folder of a benchmark run: made under TMPDIR (or /tmp), and
// removed with everything in it when the run ends.
#ifndef QUIRAN_BENCH_SCRATCH_H
#define QUIRAN_BENCH_SCRATCH_H

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A new folder whose name begins with prefix; the run ends with status 1
// when none can be made.
inline std::string makeBenchScratch(const char* prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern
        = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return name.data();
}

// Removes the folder and what it holds; links are removed, not followed.
// False when anything stays.
inline bool removeBenchScratch(const std::string& dir)
{
    auto removeOne = [](const char* path, const struct stat*, int, FTW*) {
        return std::remove(path) == 0 ? 0 : -1;
    };
    return nftw(dir.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

#endif
