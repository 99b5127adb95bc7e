// Hcompress of a 16-bit sky image in memory against cfitsio's own hcompress
// routines (fits_hcompress, fits_hdecompress) in the same process: only the
// calls are timed, the two take turns, the best of several runs counts, and
// every run's output is checked (the same stream as cfitsio's, the same
// image back).
// Usage: bench_hcompress [side]   (default 4096)
#include <fitsio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pressApi.h"

namespace {

const int kRounds = 5;
// Offset of the sum in a stream: magic, nx, ny, scale. cfitsio keeps it in
// 8 bytes, this library in 4.
const size_t kSumAt = 2 + 3 * 4;

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sky of about 1000 counts with noise of sigma 10 and a few hundred stars;
// side x side values, row after row.
std::vector<int16_t> skyImage(int side)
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
    std::vector<int16_t> image(sky.size());
    for (size_t k = 0; k < sky.size(); k++)
        image[k] = int16_t(std::lround(std::min(std::max(sky[k], -32768.0), 32767.0)));
    return image;
}

// Best seconds of each side of one comparison, and whether every run gave
// the expected output.
struct Race {
    double ours = 1e30, theirs = 1e30;
    bool ok = true;
};

struct Streams {
    std::string ours; // this library's layout
    std::string theirs; // cfitsio's layout
};

std::string fromBuffer(char* buf, int size)
{
    std::string s(buf, size_t(size));
    free(buf);
    return s;
}

// One compression each; the streams must agree once cfitsio's sum is
// narrowed to 4 bytes.
void compressTurn(const std::vector<int16_t>& image, int side, int scale, Race& race,
    Streams& streams, bool oursFirst)
{
    const char* raw = reinterpret_cast<const char*>(image.data());
    const int rawSize = int(image.size() * sizeof(int16_t));
    std::vector<int> work(image.size());
    std::vector<char> out(image.size() * 4 + 1024);
    for (int turn = 0; turn < 2; turn++) {
        if ((turn == 0) == oursFirst) {
            press_setopt("HCMP", 0, 0, scale, "raw", side, side);
            char* buf = nullptr;
            int size = rawSize;
            double start = now();
            int code = press_m2m(raw, rawSize, &buf, &size, "HCMP");
            race.ours = std::min(race.ours, now() - start);
            if (code != 0) {
                fprintf(stderr, "hcompress failed (%d):\n%s\n", code, pr_msg);
                race.ok = false;
                return;
            }
            streams.ours = fromBuffer(buf, size);
        } else {
            std::copy(image.begin(), image.end(), work.begin()); // the call works in place
            long nbytes = long(out.size());
            int status = 0;
            double start = now();
            fits_hcompress(work.data(), side, side, scale, out.data(), &nbytes, &status);
            race.theirs = std::min(race.theirs, now() - start);
            if (status != 0) {
                fprintf(stderr, "fits_hcompress failed: status %d\n", status);
                race.ok = false;
                return;
            }
            streams.theirs.assign(out.data(), size_t(nbytes));
        }
    }
    std::string narrowed = streams.theirs;
    narrowed.erase(kSumAt, 4);
    if (narrowed != streams.ours) {
        fprintf(stderr, "scale %d: the streams differ\n", scale);
        race.ok = false;
    }
}

// One decompression each, of each side's own stream; both must give the
// same image (the original one at scale 0).
void decompressTurn(const std::vector<int16_t>& image, int side, int scale, const Streams& streams,
    Race& race, bool oursFirst)
{
    std::vector<int> values(image.size() + 16);
    std::vector<unsigned char> input(streams.theirs.begin(), streams.theirs.end());
    input.resize(input.size() + 64, 0); // slack for a decoder reading ahead
    std::string ours;
    for (int turn = 0; turn < 2; turn++) {
        if ((turn == 0) == oursFirst) {
            press_setopt("HCMP", 0, 0, scale, "raw", side, side);
            char* buf = nullptr;
            int size = int(image.size() * sizeof(int16_t));
            double start = now();
            int code
                = unpress_m2m(streams.ours.data(), int(streams.ours.size()), &buf, &size, "HCMP");
            race.ours = std::min(race.ours, now() - start);
            if (code != 0) {
                fprintf(stderr, "hdecompress failed (%d):\n%s\n", code, pr_msg);
                race.ok = false;
                return;
            }
            ours = fromBuffer(buf, size);
        } else {
            int nx = 0, ny = 0, got_scale = 0, status = 0;
            double start = now();
            fits_hdecompress(input.data(), 0, values.data(), &nx, &ny, &got_scale, &status);
            race.theirs = std::min(race.theirs, now() - start);
            if (status != 0 || nx != side || ny != side) {
                fprintf(stderr, "fits_hdecompress failed: status %d\n", status);
                race.ok = false;
                return;
            }
        }
    }
    std::vector<int16_t> theirs(image.size());
    for (size_t k = 0; k < theirs.size(); k++)
        theirs[k] = int16_t(std::min(std::max(values[k], -32768), 32767));
    const bool same = ours.size() == theirs.size() * sizeof(int16_t)
        && memcmp(ours.data(), theirs.data(), ours.size()) == 0;
    if (!same || (scale == 0 && theirs != image)) {
        fprintf(stderr, "scale %d: the images differ\n", scale);
        race.ok = false;
    }
}

void report(const char* what, int scale, const Race& race)
{
    if (!race.ok) {
        printf("%-10s scale %2d  failed\n", what, scale);
        return;
    }
    printf("%-10s scale %2d  %8.3f s  %8.3f s  %5.2fx\n", what, scale, race.ours, race.theirs,
        race.ours / race.theirs);
}

} // namespace

int main(int argc, char** argv)
{
    const int side = argc > 1 ? atoi(argv[1]) : 4096;
    if (side < 16 || side > 16384) {
        fprintf(stderr, "usage: bench_hcompress [side 16..16384]\n");
        return 2;
    }
    const std::vector<int16_t> image = skyImage(side);
    printf("hcompress of a %dx%d 16-bit image in memory against cfitsio's fits_hcompress and "
           "fits_hdecompress in this process; best of %d alternating turns, only the calls "
           "timed\n",
        side, side, kRounds);
    printf("%-19s  %10s  %10s  %6s\n", "", "ours", "cfitsio", "ratio");
    bool ok = true;
    for (int scale : {0, 10}) {
        Race packing, unpacking;
        Streams streams;
        for (int round = 0; round < kRounds && packing.ok; round++)
            compressTurn(image, side, scale, packing, streams, round % 2 == 0);
        for (int round = 0; round < kRounds && packing.ok && unpacking.ok; round++)
            decompressTurn(image, side, scale, streams, unpacking, round % 2 == 0);
        report("compress", scale, packing);
        report("decompress", scale, unpacking);
        ok = ok && packing.ok && unpacking.ok;
    }
    return ok ? 0 : 1;
}
