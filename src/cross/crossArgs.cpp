#include "crossArgs.h"

#include "truncation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

int truncatedArgument(const char* text)
{
    return truncSaturatingNanZero(std::strtod(text, nullptr));
}

CrossArgs takeArguments(char* const* argv)
{
    CrossArgs args;
    args.astrocat = argv[1];
    args.telunacat = argv[2];
    args.telunaima = argv[3];
    args.outputcat = argv[4];
    args.tolerance = std::strtod(argv[5], nullptr);
    args.fitplate = truncatedArgument(argv[6]);
    args.sigma = std::strtod(argv[7], nullptr);
    args.niter = truncatedArgument(argv[8]);
    args.crosspos = truncatedArgument(argv[9]);
    args.verbose = truncatedArgument(argv[10]);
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
