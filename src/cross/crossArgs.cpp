/*
 * Turns the ten words after the program name into a CrossArgs. The four names are taken as given,
 * the tolerance and sigma must be finite numbers, and the four counts are truncated to integers;
 * printUsage lists the same ten parameters.
 */
#include "crossArgs.h"

#include "numericArgument.h"

#include <cstdio>

namespace {

// Entry i names argument i; entry 0 stands for the program name and is empty.
const char* const argumentNames[] = {"", "astronomer's catalogue name", "teluna catalogue name",
    "teluna image", "output catalogue name", "match tolerance in arcsec",
    "number of parameters to fit", "sigma clipping to be applyed on residual rms",
    "number of matching & fitting iterations", "CROSS flag position in catalog", "verbose (0|1)"};

} // namespace

// The argument count is not checked here, so argv must already hold at least ten words after the
// program name.
CrossArgs takeArguments(char** argv)
{
    // Infinity or not-a-number is refused: an iteration count of inf would
    // never end.
    const NumericArguments numbers{argv, argumentNames, NumberText::standard, 1, ""};
    CrossArgs args;
    args.astrocat = argv[1];
    args.telunacat = argv[2];
    args.telunaima = argv[3];
    args.outputcat = argv[4];
    args.tolerance = numbers.finite(5);
    args.fitplate = numbers.truncated(6);
    args.sigma = numbers.finite(7);
    args.niter = numbers.truncated(8);
    args.crosspos = numbers.truncated(9);
    args.verbose = numbers.truncated(10);
    return args;
}

void printUsage()
{
    std::fputs("WRONG INPUT COMMAND LINE: EXIT\n"
               "PAR 1:astronomer's catalogue name\n"
               "PAR 2:teluna catalogue name\n"
               "PAR 3:teluna image\n"
               "PAR 4:output catalogue name\n"
               "PAR 5:match tolerance in arcsec\n"
               "PAR 6:number of parameters to fit\n"
               "PAR 7:sigma clipping to be applyed on residual rms\n"
               "PAR 8:number of matching & fitting iterations\n"
               "PAR 9:CROSS flag position in catalog\n"
               "PAR 10:verbose (0|1)\n",
        stdout);
}
