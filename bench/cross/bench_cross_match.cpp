// Times the nearest-neighbour matching of quiran_cross: the grid against the
// plain double loop, on generated catalogues of one quadrant (2048 x 2440
// pixels) with a tolerance of 10 pixels (2" at 0.2"/pixel).
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "nearestMatch.h"

namespace {

const double width = 2048.0; // pixels
const double height = 2440.0; // pixels
const double tolerance = 10.0; // pixels

struct Catalogues {
    std::vector<double> sx, sy, gx, gy;
    std::vector<bool> usable;
};

// n catalogue objects, 90% flagged; n instrument objects, 80% of them
// measured within 2 pixels of a catalogue object, the rest anywhere.
Catalogues generate(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ux(0.0, width);
    std::uniform_real_distribution<double> uy(0.0, height);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::bernoulli_distribution flagged(0.9);
    std::bernoulli_distribution seen(0.8);
    Catalogues c;
    for (int j = 0; j < n; ++j) {
        c.gx.push_back(ux(rng));
        c.gy.push_back(uy(rng));
        c.usable.push_back(flagged(rng));
    }
    for (int i = 0; i < n; ++i) {
        if (seen(rng)) {
            c.sx.push_back(c.gx[i] + noise(rng));
            c.sy.push_back(c.gy[i] + noise(rng));
        } else {
            c.sx.push_back(ux(rng));
            c.sy.push_back(uy(rng));
        }
    }
    return c;
}

// Best of `repeats` runs, seconds.
template <typename F> double timeBest(int repeats, F run, std::vector<int>& result)
{
    double best = 0.0;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        result = run();
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        if (r == 0 || s < best)
            best = s;
    }
    return best;
}

} // namespace

int main()
{
    std::printf("nearest-neighbour matching, N instrument x N catalogue objects,\n"
                "%.0f x %.0f pixels, tolerance %.0f pixels (best of several runs)\n\n",
        width, height, tolerance);
    std::printf("%8s %12s %12s %10s %9s %10s\n", "N", "plain (s)", "grid (s)", "ratio", "matches",
        "identical");
    int status = 0;
    for (int n : {10000, 100000}) {
        const Catalogues c = generate(n, 20261214u + n);
        const MatchInput in{c.sx, c.sy, c.gx, c.gy, c.usable, tolerance * tolerance};
        std::vector<int> plain, grid;
        const double tPlain = timeBest(
            n <= 10000 ? 5 : 1, [&] { return matchPlain(in); }, plain);
        const double tGrid = timeBest(
            n <= 10000 ? 50 : 10, [&] { return matchGrid(in); }, grid);
        int matches = 0;
        for (int p : grid)
            matches += p >= 0;
        const bool same = plain == grid;
        if (!same)
            status = 1;
        std::printf("%8d %12.6f %12.6f %10.1f %9d %10s\n", n, tPlain, tGrid, tPlain / tGrid,
            matches, same ? "yes" : "NO");
    }
    return status;
}
