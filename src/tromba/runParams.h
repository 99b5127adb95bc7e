// Configuration and command line of the optimiser. Lengths in pixels.
#ifndef QUIRAN_TROMBA_RUN_PARAMS_H
#define QUIRAN_TROMBA_RUN_PARAMS_H

#include "trombaTypes.h"

#include <cstdio>
#include <string>

// Number of arguments the program takes (besides its own name).
const int kTrombaArguments = 10;

// Reads REFDIM, DSLIT and DSPECT (a key that is missing or not a number
// reads as 0, with a warning on standard error) from
// $QUIRAN/config/quiran.cfg into run. Throws ProgramFailure when QUIRAN is
// unset or empty, the file cannot be opened or read, or a value is negative.
void readConfiguration(const char* quiranRoot, RunParams& run);

// Fills the run parameters from argv[3..10] (argv holds kTrombaArguments + 1
// entries); REFDIM, DSLIT and DSPECT must already be set. Numbers are
// decimal: text that is not one reads as 0, text behind one is ignored.
// Throws ProgramFailure for a number too large to be finite (the slit width
// in single precision).
void readArguments(char** argv, RunParams& run);

// The minimum sky region (argument 7) as read, before it becomes the
// margin; argv as for readArguments.
double skyRegionArgument(char** argv);

// The margin kept on each side of an object in its strip, from the minimum
// sky region and DSLIT: int(sky + 0.5 + DSLIT div 2), held within the int
// range.
int skyMargin(double skyRegion, int DSLIT);

// How skyMargin comes from the user's values, for messages:
// "sky 8 + 0.5 + DSLIT 4 / 2, truncated".
std::string skyMarginFormula(double skyRegion, int DSLIT);

// Throws ProgramFailure when the slit pitch ySlit is below one pixel: slits
// would no longer be kept apart, and an object could be stacked twice.
void requireSlitPitch(const RunParams& run);

// The block written for a wrong number of arguments.
void writeUsage(std::FILE* out);

// A line of 52 dashes.
void writeDashes(std::FILE* out);

#endif
