/*
 * Runs one cross-match from inputs to files. The image's world coordinate system is checked and
 * set up, and both catalogues are read. The flagged, on-image catalogue objects are projected to
 * pixels and paired once with the instrument objects within tolerance. The pairs then go through
 * repeated plate fits with clipping. The WCS inside image is shared state: each fit rewrites it,
 * and the final projection of the whole catalogue uses the last one. The three outputs are opened
 * before fitting, written afterwards and put in place together.
 */
#include "crossRun.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "CatalogLines.h"
#include "FitsImage.h"
#include "OutputFile.h"
#include "ProgramFailure.h"
#include "catalogReaders.h"
#include "nearestMatch.h"
#include "plateFit.h"

namespace {

const char* const dashes = "-------------------------------";

struct Pixels {
    std::vector<double> x;
    std::vector<double> y;
};

// Pixel positions (pixels) of sky positions (degrees) under wcs, with the
// off-image flag of each.
Pixels predict(struct WorldCoor* wcs, const std::vector<double>& ra, const std::vector<double>& dec,
    std::vector<int>* offImage = nullptr)
{
    Pixels p;
    p.x.resize(ra.size());
    p.y.resize(ra.size());
    if (offImage)
        offImage->resize(ra.size());
    // wcs2pix fills the pixel position whatever the off-image flag says; the flag is only recorded
    // when offImage is given.
    for (std::size_t i = 0; i < ra.size(); ++i) {
        int off = 0;
        wcs2pix(wcs, ra[i], dec[i], &p.x[i], &p.y[i], &off);
        if (offImage)
            (*offImage)[i] = off;
    }
    return p;
}

// Matched pairs, in the order of the instrument objects.
struct Matches {
    // The four vectors run in parallel: index i of each is one pair.
    std::vector<double> sx1, sy1; // instrument pixel positions
    std::vector<double> gra1, gdec1; // partners' sky positions, degrees

    int count() const { return static_cast<int>(sx1.size()); }

    void add(double sx, double sy, double ra, double dec)
    {
        sx1.push_back(sx);
        sy1.push_back(sy);
        gra1.push_back(ra);
        gdec1.push_back(dec);
    }
};

// %09.3f pads to nine characters with leading zeros, so 12.5 is written as 00012.500.
void writePositions(std::FILE* out, const Pixels& p)
{
    for (std::size_t i = 0; i < p.x.size(); ++i)
        std::fprintf(out, "%09.3f\t%09.3f\n", p.x[i], p.y[i]);
}

void createOutput(OutputFile& file, const std::string& path)
{
    if (!file.open(path))
        throw ProgramFailure(1, withSystemReason("Cannot create " + path, errno));
}

// All three files or none: each is made complete beside its name before
// any is put in place, so that a failure to write one leaves every output
// as it was. A failure while they are put in place leaves each wholly old
// or wholly new; none that stands is removed.
void putInPlace(std::initializer_list<OutputFile*> files)
{
    // Every file is prepared before any is committed, so a failure in the first loop leaves all
    // three targets untouched.
    for (OutputFile* file : files)
        if (!file->prepare())
            throw ProgramFailure(1, withSystemReason("Cannot write " + file->path(), errno));
    for (OutputFile* file : files)
        if (!file->commit())
            throw ProgramFailure(1, withSystemReason("Cannot write " + file->path(), errno));
}

// The fit-and-clip iterations; returns the predicted positions of the
// matches after the first and after the last fit made.
void iterate(const CrossArgs& args, FitsImage& image, Matches matches, Pixels& first, Pixels& last)
{
    // matches is a copy, so clipping shrinks only this copy; when niter is below 1 no fit is made
    // and first and last stay empty.
    for (int n = 1; n <= args.niter; ++n) {
        const int nmatch = matches.count();
        // The fit rewrites the plate solution inside image.wcs(), so the prediction below already
        // uses the new coefficients.
        TelunaFitPlate(image.wcs(), matches.sx1.data(), matches.sy1.data(), matches.gra1.data(),
            matches.gdec1.data(), nmatch, args.fitplate);
        std::printf("nmatch= %d\n", nmatch);
        image.showWcs(args.verbose);

        const Pixels g = predict(image.wcs(), matches.gra1, matches.gdec1);
        std::vector<double> diff(static_cast<std::size_t>(nmatch));
        double sum = 0.0;
        for (int i = 0; i < nmatch; ++i) {
            diff[i] = std::sqrt(squaredDistance(matches.sx1[i], matches.sy1[i], g.x[i], g.y[i]));
            sum += diff[i];
        }
        if (n == 1)
            first = g;
        last = g;
        // nmatch is never zero here: runCross calls only with matches, and an empty clip stops the
        // loop before another pass. The printed rms is this mean pixel distance times secpix.
        const double mean = sum / nmatch;
        std::printf("rms: %.3f arcsec\n", mean * image.secpix());
        std::printf("%s\n", dashes);

        Matches kept;
        for (int i = 0; i < nmatch; ++i) {
            // The limit is strict. For example, distances of 1, 2 and 3 pixels give a mean of 2,
            // and with sigma 1.2 the limit of 2.4 keeps the first two.
            if (diff[i] < args.sigma * mean)
                kept.add(matches.sx1[i], matches.sy1[i], matches.gra1[i], matches.gdec1[i]);
        }
        // On the last pass an empty result is not checked, since no fit follows it.
        if (kept.count() == 0 && n < args.niter) {
            std::printf("Clipping left no match: iterations stop, last solution kept\n");
            return;
        }
        matches = kept;
    }
}

} // namespace

int runCross(const CrossArgs& args)
{
    std::printf("Output of CROSS program\n%s\n", dashes);

    FitsImage image;
    if (!image.read(args.telunaima))
        throw ProgramFailure(1, "Cannot read FITS image " + args.telunaima);
    const std::string wcsFault = image.wcsKeywordFault();
    if (!wcsFault.empty())
        throw ProgramFailure(1, "Unusable FITS image " + args.telunaima + ": " + wcsFault);
    if (!image.setUpWcs(args.verbose))
        throw ProgramFailure(
            1, "No usable world coordinate system in FITS image " + args.telunaima);
    // Converts the tolerance to pixels; for example, 3 arcseconds at 0.5 arcseconds per pixel
    // gives 6 pixels.
    const double tolerance = args.tolerance / image.secpix(); // pixels

    // A catalogue that cannot be read is a failure, not an empty catalogue:
    // its reader has said why.
    bool readable = false;
    std::vector<double> sx, sy;
    const int ns = ReadTeluna(args.telunacat, sx, sy, args.verbose, &readable);
    if (!readable)
        throw failureAlreadyReported(1);
    std::vector<int> gnum, gcross;
    std::vector<double> gra, gdec;
    // The returned count is not needed: gnum.size() gives it.
    ReadAstro(args.astrocat, gnum, gra, gdec, gcross, args.crosspos, args.verbose, &readable);
    if (!readable)
        throw failureAlreadyReported(1);
    if (args.telunacat == "stdin" || args.astrocat == "stdin")
        reportUnreadStandardInput();

    std::vector<int> goff;
    const Pixels g = predict(image.wcs(), gra, gdec, &goff);
    std::vector<bool> usable(gnum.size());
    int ncross = 0;
    for (std::size_t j = 0; j < gnum.size(); ++j) {
        // A catalogue object is a candidate only when flagged and on the image, but ncross counts
        // every flagged object, on the image or not.
        usable[j] = gcross[j] != 0 && goff[j] == 0;
        if (gcross[j] != 0)
            ++ncross;
    }
    // The matcher compares squared distances, so the tolerance is passed squared.
    const MatchInput in{sx, sy, g.x, g.y, usable, tolerance * tolerance};
    const std::vector<int> partner = matchGrid(in);
    Matches matches;
    for (std::size_t i = 0; i < partner.size(); ++i) {
        if (partner[i] >= 0)
            matches.add(sx[i], sy[i], gra[partner[i]], gdec[partner[i]]);
    }

    std::printf("nref = %d\n", ns);
    std::printf("ncross = %d\n\n", ns > 0 ? ncross : 0);
    if (matches.count() == 0) {
        std::printf("Error-Cross: No matches between %s and %s:\n", args.astrocat.c_str(),
            args.telunacat.c_str());
        // With no match, no output file is created and the run still succeeds.
        return 0;
    }

    // The outputs are opened before fitting, so a path that cannot be created ends the run before
    // any fit is made.
    OutputFile firstFile, lastFile, outFile;
    createOutput(firstFile, args.outputcat + "_first");
    createOutput(lastFile, args.outputcat + "_last");
    createOutput(outFile, args.outputcat);

    Pixels first, last;
    iterate(args, image, matches, first, last);

    std::fputs("X_IMAGE\tY_IMAGE\n", firstFile.stream());
    writePositions(firstFile.stream(), first);
    std::fputs("X_IMAGE Y_IMAGE\n", lastFile.stream());
    writePositions(lastFile.stream(), last);

    // Every catalogue object is projected under the last fitted solution, including unflagged and
    // off-image ones.
    const Pixels final = predict(image.wcs(), gra, gdec);
    std::fputs("ID\tX_IMAGE\tY_IMAGE\n", outFile.stream());
    for (std::size_t j = 0; j < gnum.size(); ++j)
        std::fprintf(outFile.stream(), "%d\t%09.3f\t%09.3f\n", gnum[j], final.x[j], final.y[j]);

    putInPlace({&firstFile, &lastFile, &outFile});
    return 0;
}
