// Times the Unix compress method both ways against the `compress` program,
// the gzip decoder against `gzip -dc` (file to file and memory to memory)
// and gzip compression through the gzip child against `gzip -6`, on
// generated server log lines, catalogue rows and random bytes, and prints each time as a ratio
// to the tool's measured in the same run, and the compression ratios. Then
// times a large 16-bit image, gzipped by `gzip -6`, decoded from memory into
// memory against `gzip -dc`.
//
// Corpus size in MB: first argument, else BENCH_COMPRESS_MB, else 64.
// Image size in MB: BENCH_COMPRESS_IMAGE_MB, else 512.
// Runs per figure (best kept): BENCH_COMPRESS_RUNS, else 3.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "benchScratch.h"
#include "pressApi.h"

namespace {

std::string scratch;

std::string path(const std::string& name)
{
    return scratch + "/" + name;
}

// Rows of a catalogue table: the kind of text the library is fed.
std::string textCorpus(size_t n)
{
    std::mt19937 pick(11);
    std::uniform_real_distribution<double> ra(0.0, 360.0);
    std::uniform_real_distribution<double> dec(-90.0, 90.0);
    std::uniform_real_distribution<double> mag(8.0, 22.0);
    static const char* const kinds[] = {"star", "galaxy", "QSO", "unknown", "nebula"};
    std::string text = "id\tra\tdec\tmag\tkind\n--\t--\t---\t---\t----\n";
    char row[160];
    for (long id = 1; text.size() < n; id++) {
        snprintf(row, sizeof row, "%ld\t%.6f\t%+.6f\t%.2f\t%s\n", id, ra(pick), dec(pick),
            mag(pick), kinds[pick() % 5]);
        text += row;
    }
    text.resize(n);
    return text;
}

// Lines of a server log: the text users most often keep as .Z files.
std::string logCorpus(size_t n)
{
    std::mt19937 pick(23);
    static const char* const hosts[] = {"alpha", "bravo", "cygnus", "deneb", "vega", "rigel"};
    static const char* const services[] = {"sshd", "httpd", "cron", "kernel", "quiran_sel", "nfsd"};
    static const char* const levels[] = {"INFO", "INFO", "INFO", "DEBUG", "WARN", "ERROR"};
    static const char* const users[] = {"root", "obs", "astro", "pipeline", "guest", "mask"};
    static const char* const paths[]
        = {"/data/cat/field", "/home/obs/masks/q", "/var/spool/adf/run", "/tmp/cat", "/srv/img"};
    std::string text;
    char line[256];
    long second = 0;
    while (text.size() < n) {
        second += static_cast<long>(pick() % 3);
        unsigned ms = unsigned(pick() % 1000);
        unsigned a = unsigned(pick() % 100000);
        unsigned b = unsigned(pick() % 65536);
        const char* user = users[pick() % 6];
        const char* host = hosts[pick() % 6];
        const char* service = services[pick() % 6];
        unsigned pid = 1000 + unsigned(pick() % 300);
        const char* level = levels[pick() % 6];
        const char* path = paths[pick() % 5];
        int len = snprintf(line, sizeof line, "2024-05-%02ld %02ld:%02ld:%02ld.%03u %s %s[%u]: %s ",
            1 + second / 86400 % 28, second / 3600 % 24, second / 60 % 60, second % 60, ms, host,
            service, pid, level);
        size_t room = sizeof line - static_cast<size_t>(len);
        switch (pick() % 5) {
        case 0:
            len += snprintf(line + len, room,
                "Accepted publickey for %s from 10.%u.%u.%u port %u\n", user, a % 4, a % 256,
                b % 256, 1024 + b % 60000);
            break;
        case 1:
            len += snprintf(line + len, room, "GET %s%u.fits HTTP/1.0 200 %u bytes in %u ms\n",
                path, a % 500, b * 17, ms % 250);
            break;
        case 2:
            len += snprintf(
                line + len, room, "session opened for user %s by (uid=%u)\n", user, a % 2000);
            break;
        case 3:
            len += snprintf(line + len, room, "wrote %u rows to %s%u.tab (%u.%02u s)\n", b, path,
                a % 64, ms % 9, a % 100);
            break;
        default:
            len += snprintf(line + len, room,
                "connection from 192.168.%u.%u closed after %u requests\n", b % 8, b % 250, a % 40);
            break;
        }
        text.append(line, static_cast<size_t>(len));
    }
    text.resize(n);
    return text;
}

std::string randomCorpus(size_t n)
{
    std::mt19937 bytes(5);
    std::string data(n, '\0');
    for (char& c : data)
        c = static_cast<char>(bytes() & 0xFF);
    return data;
}

void writeFile(const std::string& name, const std::string& data)
{
    FILE* f = fopen(name.c_str(), "wb");
    if (f == nullptr || fwrite(data.data(), 1, data.size(), f) != data.size() || fclose(f) != 0) {
        perror(name.c_str());
        exit(1);
    }
}

std::string readFile(const std::string& name)
{
    std::string data;
    FILE* f = fopen(name.c_str(), "rb");
    if (f == nullptr) {
        perror(name.c_str());
        exit(1);
    }
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, n);
    fclose(f);
    return data;
}

long fileSize(const std::string& name)
{
    FILE* f = fopen(name.c_str(), "rb");
    if (f == nullptr)
        return -1;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fclose(f);
    return size;
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs one of our conversions from file `in` to file `out`; seconds.
double ours(int (*convert)(int, int, const char*), const char* type, const std::string& in,
    const std::string& out)
{
    int fdIn = open(in.c_str(), O_RDONLY);
    int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto start = std::chrono::steady_clock::now();
    int code = convert(fdIn, fdOut, type);
    double took = seconds(start);
    close(fdIn);
    close(fdOut);
    if (code != 0) {
        fprintf(stderr, "%s failed (%d):\n%s\n", type, code, pr_msg);
        exit(1);
    }
    return took;
}

// Runs a program with standard input and output redirected; seconds.
double tool(const std::vector<const char*>& argv, const std::string& in, const std::string& out)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int fdIn = open(in.c_str(), O_RDONLY);
        int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fdIn, 0);
        dup2(fdOut, 1);
        std::vector<char*> args;
        for (const char* a : argv)
            args.push_back(const_cast<char*>(a));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double took = seconds(start);
    // compress exits with 2 when the output is not smaller.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2)) {
        fprintf(stderr, "%s failed\n", argv[0]);
        exit(1);
    }
    return took;
}

struct Pair {
    double mine;
    double theirs;
};

// Best of `runs` of each, ours and the tool's taking turns so that both
// meet the same load on a shared machine.
template <typename Ours, typename Tool> Pair best(int runs, Ours ours, Tool tool)
{
    Pair fastest = {1e30, 1e30};
    for (int k = 0; k < runs; k++) {
        double mine = ours();
        double theirs = tool();
        fastest.mine = mine < fastest.mine ? mine : fastest.mine;
        fastest.theirs = theirs < fastest.theirs ? theirs : fastest.theirs;
    }
    return fastest;
}

bool sameFiles(const std::string& a, const std::string& b)
{
    std::string command = "cmp -s '" + a + "' '" + b + "'";
    return system(command.c_str()) == 0;
}

void line(const char* what, Pair t, double mb)
{
    printf("  %-16s ours %7.3f s (%6.1f MB/s)   tool %7.3f s (%6.1f MB/s)   ours/tool %.2fx\n",
        what, t.mine, mb / t.mine, t.theirs, mb / t.theirs, t.mine / t.theirs);
}

void benchCorpus(const char* name, const std::string& data, int runs)
{
    double mb = static_cast<double>(data.size()) / (1 << 20);
    std::string plain = path(name);
    writeFile(plain, data);
    printf("%s corpus, %.0f MB\n", name, mb);

    Pair ucmp = best(
        runs, [&] { return ours(press_f2f, "UCMP", plain, path("ours.Z")); },
        [&] {
            return tool({"compress", "-c"}, plain, path("tool.Z"));
        });
    line("UCMP compress", ucmp, mb);

    Pair un = best(
        runs, [&] { return ours(unpress_f2f, "UCMP", path("tool.Z"), path("back")); },
        [&] {
            return tool({"compress", "-dc"}, path("tool.Z"), path("back.tool"));
        });
    line("UCMP decompress", un, mb);
    bool ucmpOk = sameFiles(path("back"), plain) && sameFiles(path("back.tool"), plain);
    // Our .Z file, decoded by the tool and by us, gives the input back.
    ours(unpress_f2f, "UCMP", path("ours.Z"), path("back"));
    tool({"compress", "-dc"}, path("ours.Z"), path("back.tool"));
    ucmpOk = ucmpOk && sameFiles(path("back"), plain) && sameFiles(path("back.tool"), plain);
    printf("  .Z output: %s, decodes back exactly by compress -dc and by us: %s\n",
        sameFiles(path("ours.Z"), path("tool.Z")) ? "same bytes as compress -c"
                                                  : "other bytes than compress -c",
        ucmpOk ? "yes" : "NO");

    tool({"gzip", "-6", "-c"}, plain, path("data.gz"));
    Pair gz = best(
        runs, [&] { return ours(unpress_f2f, "GZIP", path("data.gz"), path("back")); },
        [&] {
            return tool({"gzip", "-dc"}, path("data.gz"), path("back.tool"));
        });
    line("GZIP decompress", gz, mb);
    bool gzipOk = sameFiles(path("back"), plain);

    // Decoded from memory into memory, the way previews are unpacked.
    const std::string packed = readFile(path("data.gz"));
    bool inMemoryOk = true;
    Pair gzm = best(
        runs,
        [&] {
            char* out = nullptr;
            int size = 0;
            auto start = std::chrono::steady_clock::now();
            int code = unpress_m2m(packed.data(), int(packed.size()), &out, &size, "GZIP");
            double took = seconds(start);
            inMemoryOk = inMemoryOk && code == 0 && size_t(size) == data.size()
                && memcmp(out, data.data(), data.size()) == 0;
            free(out);
            return took;
        },
        [&] {
            return tool({"gzip", "-dc"}, path("data.gz"), path("back.tool"));
        });
    line("GZIP to memory", gzm, mb);

    Pair gzc = best(
        runs, [&] { return ours(press_f2f, "GZIP", plain, path("ours.gz")); },
        [&] {
            return tool({"gzip", "-6", "-c"}, plain, path("tool.gz"));
        });
    line("GZIP compress", gzc, mb);
    ours(unpress_f2f, "GZIP", path("ours.gz"), path("back"));
    gzipOk = gzipOk && inMemoryOk && sameFiles(path("back"), plain);

    double size = static_cast<double>(data.size());
    printf("  sizes: .Z ours %.3f, compress %.3f, gzip -6 %.3f of the input; output %s\n",
        fileSize(path("ours.Z")) / size, fileSize(path("tool.Z")) / size,
        fileSize(path("data.gz")) / size, ucmpOk && gzipOk ? "verified" : "DIFFERS");
    if (!ucmpOk || !gzipOk)
        exit(1);
}

// A 16-bit image of n bytes, big-endian as FITS stores it: a smooth
// surface of separable waves plus three bits of noise, which gzip packs to
// about three fifths.
std::string imageData(size_t n)
{
    const size_t width = 16384;
    const size_t height = (n / 2 + width - 1) / width;
    std::vector<double> across(width), down(height);
    for (size_t x = 0; x < width; x++)
        across[x] = std::sin(static_cast<double>(x) / 2500.0);
    for (size_t y = 0; y < height; y++)
        down[y] = std::cos(static_cast<double>(y) / 1800.0);
    std::string data(n, '\0');
    uint32_t noise = 2463534242u;
    size_t at = 0;
    for (size_t y = 0; y < height && at < n; y++) {
        for (size_t x = 0; x < width && at + 1 < n; x++, at += 2) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            int value = 20000 + static_cast<int>(3000.0 * across[x] * down[y])
                + static_cast<int>(noise & 7);
            data[at] = static_cast<char>(value >> 8);
            data[at + 1] = static_cast<char>(value & 0xFF);
        }
    }
    return data;
}

// The image decoded by the library from memory into memory, against
// `gzip -dc` writing to /dev/null: the memory form writes nowhere, so the
// tool's output goes nowhere either, and neither side pays a file system;
// a file in the scratch folder would add its cost to the tool's side only.
void benchImage(size_t n, int runs)
{
    double mb = static_cast<double>(n) / (1 << 20);
    printf("16-bit image, %.0f MB, gzip -6\n", mb);
    // The image is kept for the check, the file only while gzip reads it.
    const std::string image = imageData(n);
    writeFile(path("image"), image);
    tool({"gzip", "-6", "-c"}, path("image"), path("image.gz"));
    remove(path("image").c_str());
    const std::string gz = readFile(path("image.gz"));
    bool same = true;
    Pair m2m = best(
        runs,
        [&] {
            char* out = nullptr;
            int size = 0;
            auto start = std::chrono::steady_clock::now();
            int code = unpress_m2m(gz.data(), int(gz.size()), &out, &size, "GZIP");
            double took = seconds(start);
            if (code != 0) {
                fprintf(stderr, "GZIP failed (%d):\n%s\n", code, pr_msg);
                exit(1);
            }
            same = same && size_t(size) == image.size()
                && memcmp(out, image.data(), image.size()) == 0;
            free(out);
            return took;
        },
        [&] {
            return tool({"gzip", "-dc"}, path("image.gz"), "/dev/null");
        });
    line("GZIP to memory", m2m, mb);
    printf("  size: gzip -6 %.3f of the image; output %s\n",
        fileSize(path("image.gz")) / static_cast<double>(n), same ? "verified" : "DIFFERS");
    remove(path("image.gz").c_str());
    if (!same)
        exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    const char* mbText = argc > 1 ? argv[1] : getenv("BENCH_COMPRESS_MB");
    const char* runsText = getenv("BENCH_COMPRESS_RUNS");
    long mb = mbText ? atol(mbText) : 64;
    int runs = runsText ? atoi(runsText) : 3;
    if (mb <= 0 || runs <= 0) {
        fprintf(stderr, "usage: bench_compress [MB]  (BENCH_COMPRESS_RUNS for the runs)\n");
        return 2;
    }
    scratch = makeBenchScratch("bench_compress");
    size_t n = static_cast<size_t>(mb) << 20;
    printf("best of %d runs, file to file\n", runs);
    benchCorpus("log", logCorpus(n), runs);
    benchCorpus("text", textCorpus(n), runs);
    benchCorpus("random", randomCorpus(n), runs);
    const char* imageText = getenv("BENCH_COMPRESS_IMAGE_MB");
    long imageMb = imageText ? atol(imageText) : 512;
    if (imageMb > 0)
        benchImage(static_cast<size_t>(imageMb) << 20, runs);
    return removeBenchScratch(scratch) ? 0 : 1;
}
