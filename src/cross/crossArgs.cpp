#include "crossArgs.h"

#include "ProgramFailure.h"
#include "truncation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

int truncatedArgument(const char* text)
{
    return truncSaturatingNanZero(std::strtod(text, nullptr));
}

namespace {

const char* const argumentNames[] = {"", "astronomer's catalogue name", "teluna catalogue name",
    "teluna image", "output catalogue name", "match tolerance in arcsec",
    "number of parameters to fit", "sigma clipping to be applyed on residual rms",
    "number of matching & fitting iterations", "CROSS flag position in catalog", "verbose (0|1)"};

// Argument n as a decimal number; infinity or not-a-number is refused (an
// iteration count of inf would never end).
double finiteArgument(char* const* argv, int n)
{
    const double value = std::strtod(argv[n], nullptr);
    if (!std::isfinite(value))
        throw ProgramFailure(1,
            "PAR " + std::to_string(n) + " (" + argumentNames[n]
                + ") is not a finite number: " + argv[n]);
    return value;
}

int truncatedFiniteArgument(char* const* argv, int n)
{
    return truncSaturatingNanZero(finiteArgument(argv, n));
}

} // namespace

CrossArgs takeArguments(char* const* argv)
{
    CrossArgs args;
    args.astrocat = argv[1];
    args.telunacat = argv[2];
    args.telunaima = argv[3];
    args.outputcat = argv[4];
    args.tolerance = finiteArgument(argv, 5);
    args.fitplate = truncatedFiniteArgument(argv, 6);
    args.sigma = finiteArgument(argv, 7);
    args.niter = truncatedFiniteArgument(argv, 8);
    args.crosspos = truncatedFiniteArgument(argv, 9);
    args.verbose = truncatedFiniteArgument(argv, 10);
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
