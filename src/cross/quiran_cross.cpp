// quiran_cross: ties the instrument's pixel catalogue of a field to an
// astronomer's RA/Dec catalogue through the field image's world coordinate
// system, refines the plate solution and predicts pixel positions.
#include <cstdio>

#include "cross_args.h"
#include "cross_run.h"
#include "plate_fit.h"

int main(int argc, char **argv)
{
    if (argc != crossArgCount + 1) {
        printUsage();
        return 1;
    }
    const CrossArgs args = takeArguments(argv);
    if (args.fitplate < plateMinCoeff || args.fitplate > plateMaxCoeff) {
        std::fprintf(stderr,
                     "Error-Cross: number of parameters to fit must be from %d to %d, not %d\n",
                     plateMinCoeff, plateMaxCoeff, args.fitplate);
        return 1;
    }
    return runCross(args);
}
