// Hcompress of a 16-bit sky image, whole file to whole file, against
// cfitsio's fpack -h / funpack on the same file when they are installed.
// Usage: bench_hcompress [side]   (default 4096)
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "benchScratch.h"
#include "pressApi.h"

extern char** environ;

namespace {

const int kRepeats = 3;

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string card(const std::string& text)
{
    std::string c = text;
    c.resize(80, ' ');
    return c;
}

// Sky of about 1000 counts with noise of sigma 10 and a few hundred stars.
std::string skyFits(int side)
{
    std::mt19937 g(2024);
    std::normal_distribution<double> noise(0.0, 10.0);
    std::vector<double> sky(size_t(side) * side);
    for (double& v : sky)
        v = 1000.0 + noise(g);
    std::uniform_real_distribution<double> where(0.0, side), flux(500.0, 30000.0);
    for (int star = 0; star < side / 10; star++) {
        double x0 = where(g), y0 = where(g), peak = flux(g);
        for (int i = std::max(0, int(x0) - 8); i < std::min(side, int(x0) + 9); i++) {
            for (int j = std::max(0, int(y0) - 8); j < std::min(side, int(y0) + 9); j++) {
                double r2 = (i - x0) * (i - x0) + (j - y0) * (j - y0);
                sky[size_t(i) * side + j] += peak * std::exp(-r2 / 4.5);
            }
        }
    }
    std::string file = card("SIMPLE  =                    T")
        + card("BITPIX  =                   16") + card("NAXIS   =                    2")
        + card("NAXIS1  = " + std::to_string(side)) + card("NAXIS2  = " + std::to_string(side))
        + card("END");
    file.resize(2880, ' ');
    for (double v : sky) {
        long n = std::lround(std::min(std::max(v, -32768.0), 32767.0));
        file += char((n >> 8) & 0xff);
        file += char(n & 0xff);
    }
    file.resize((file.size() + 2879) / 2880 * 2880, '\0');
    return file;
}

std::string readFile(const std::string& path)
{
    std::string data;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return data;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, n);
    fclose(f);
    return data;
}

bool writeFile(const std::string& path, const std::string& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    bool ok = f && fwrite(data.data(), 1, data.size(), f) == data.size();
    if (f && fclose(f) != 0)
        ok = false;
    return ok;
}

// One conversion file to file; seconds, or -1 on failure.
double convert(bool compressing, const std::string& from, const std::string& to)
{
    int in = open(from.c_str(), O_RDONLY);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    double start = now();
    int code = (in < 0 || out < 0) ? -1
        : compressing              ? press_f2f(in, out, "HCMP")
                                   : unpress_f2f(in, out, "HCMP");
    double seconds = now() - start;
    if (in >= 0)
        close(in);
    if (out >= 0)
        close(out);
    if (code != 0)
        fprintf(stderr, "hcompress failed (%d):\n%s\n", code, pr_msg);
    return code == 0 ? seconds : -1;
}

// Runs a program found on PATH with fixed arguments; seconds, or -1.
double run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    double start = now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return now() - start;
}

bool onPath(const std::string& name)
{
    const char* path = getenv("PATH");
    std::string rest = path ? path : "";
    size_t at = 0;
    while (at <= rest.size()) {
        size_t end = rest.find(':', at);
        std::string dir = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

struct Figures {
    double pack = 1e30, unpack = 1e30;
    long size = 0;
    bool ok = true;
};

void report(const char* name, const Figures& f, size_t original)
{
    if (!f.ok) {
        printf("%-26s failed\n", name);
        return;
    }
    printf("%-26s %9.3f s %9.3f s %11ld bytes  ratio %5.2f\n", name, f.pack, f.unpack, f.size,
        double(original) / double(f.size));
}

Figures ours(const std::string& dir, const std::string& input, int scale)
{
    Figures f;
    const std::string packed = dir + "/ours.hcmp", restored = dir + "/ours.fits";
    for (int k = 0; k < kRepeats && f.ok; k++) {
        press_setopt("HCMP", 0, 0, scale, "fits", 512, 512);
        double p = convert(true, input, packed);
        press_setopt("HCMP", 0, 0, scale, "fits", 512, 512);
        double u = convert(false, packed, restored);
        f.ok = p >= 0 && u >= 0;
        f.pack = std::min(f.pack, p);
        f.unpack = std::min(f.unpack, u);
    }
    struct stat st;
    f.size = stat(packed.c_str(), &st) == 0 ? long(st.st_size) : 0;
    if (f.ok && scale == 0 && readFile(restored) != readFile(input)) {
        fprintf(stderr, "hcompress round trip differs\n");
        f.ok = false;
    }
    return f;
}

Figures fpack(const std::string& dir, const std::string& input, std::vector<std::string> options)
{
    Figures f;
    const std::string packed = dir + "/fp.fits.fz", restored = dir + "/fp.fits";
    for (int k = 0; k < kRepeats && f.ok; k++) {
        unlink(packed.c_str());
        unlink(restored.c_str());
        std::vector<std::string> pack = {"fpack", "-h"};
        pack.insert(pack.end(), options.begin(), options.end());
        pack.insert(pack.end(), {"-O", packed, input});
        double p = run(pack);
        double u = run({"funpack", "-O", restored, packed});
        f.ok = p >= 0 && u >= 0;
        f.pack = std::min(f.pack, p);
        f.unpack = std::min(f.unpack, u);
    }
    struct stat st;
    f.size = stat(packed.c_str(), &st) == 0 ? long(st.st_size) : 0;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const int side = argc > 1 ? atoi(argv[1]) : 4096;
    if (side < 16 || side > 16384) {
        fprintf(stderr, "usage: bench_hcompress [side 16..16384]\n");
        return 2;
    }
    const std::string dir = makeBenchScratch("bench_hcompress"), input = dir + "/sky.fits";
    const std::string file = skyFits(side);
    if (!writeFile(input, file)) {
        perror(input.c_str());
        return 1;
    }
    printf("%dx%d 16-bit image, %zu bytes; best of %d runs, file to file\n", side, side,
        file.size(), kRepeats);
    printf("%-26s %11s %11s\n", "", "compress", "decompress");

    const Figures lossless = ours(dir, input, 0);
    report("hcompress scale 0", lossless, file.size());
    const Figures lossy = ours(dir, input, 16);
    report("hcompress scale 16", lossy, file.size());

    if (onPath("fpack") && onPath("funpack")) {
        const Figures rows = fpack(dir, input, {});
        report("fpack -h (row tiles)", rows, file.size());
        const Figures whole = fpack(dir, input, {"-w"});
        report("fpack -h -w (one tile)", whole, file.size());
        const Figures absolute = fpack(dir, input, {"-w", "-s", "-16"});
        report("fpack -h -w -s -16", absolute, file.size());
        if (lossless.ok && rows.ok && whole.ok) {
            printf("hcompress scale 0 time against fpack -h: compress %.2fx, decompress %.2fx\n",
                lossless.pack / rows.pack, lossless.unpack / rows.unpack);
            printf("hcompress scale 0 time against fpack -h -w: compress %.2fx, decompress %.2fx\n",
                lossless.pack / whole.pack, lossless.unpack / whole.unpack);
        }
    } else {
        printf("fpack/funpack not installed (libcfitsio-bin): no comparison\n");
    }

    return removeBenchScratch(dir) && lossless.ok ? 0 : 1;
}
