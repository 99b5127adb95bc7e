// The one way every program of the suite starts and ends. programMain first
// takes the set of descriptors its caller gave it (givenDescriptors.h) and
// occupies any of descriptors 0, 1 and 2 that is closed with /dev/null, open
// so that reading or writing it fails (status 1 when it cannot), then runs
// the program's body and then:
// - a ProgramFailure it raised is reported once and gives its status (one
//   whose text is empty has been reported where it was found);
// - standard output is flushed and closed, and a write that failed there
//   is a failure too (status 1), unless the run had failed already;
// - a file size limit shows as a failed write (the program is not killed),
//   so that its outputs are discarded like after any other failed write.
// The default report is "<program>: <text>" on standard error.
#ifndef QUIRAN_PROGRAM_MAIN_H
#define QUIRAN_PROGRAM_MAIN_H

#include "ProgramFailure.h"

#include <functional>

using ProgramBody = std::function<int(int argc, char** argv)>;
using FailureReport = std::function<void(const ProgramFailure& failure)>;

int programMain(const char* program, const ProgramBody& body, int argc, char** argv,
    const FailureReport& report = FailureReport());

#endif
