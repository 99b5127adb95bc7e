// Command line of quiran_cross.
#ifndef QUIRAN_CROSS_CROSS_ARGS_H
#define QUIRAN_CROSS_CROSS_ARGS_H

#include <string>

struct CrossArgs {
    std::string astrocat; // astronomer's catalogue, or "stdin"
    std::string telunacat; // instrument catalogue, or "stdin"
    std::string telunaima; // FITS image of the field
    std::string outputcat; // output catalogue and stem of _first, _last
    double tolerance = 0.0; // match tolerance, arcseconds
    int fitplate = 0; // plate coefficients per axis
    double sigma = 0.0; // clipping factor on the mean distance
    int niter = 0; // fit-and-clip iterations
    int crosspos = 0; // token number of the cross flag
    int verbose = 0; // listings on standard error
};

const int crossArgCount = 10;

// Takes the ten arguments that follow the program name. Throws
// ProgramFailure when a numeric one is infinite or not a number.
CrossArgs takeArguments(char** argv);

// The usage block, on standard output.
void printUsage();

#endif
