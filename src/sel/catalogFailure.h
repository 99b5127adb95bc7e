// How the selection tools end when the catalogue library fails: the library
// has already written its message on standard error, so the run ends with
// status 1 and no second report.
#ifndef QUIRAN_SEL_CATALOG_FAILURE_H
#define QUIRAN_SEL_CATALOG_FAILURE_H

#include "programMain.h"

// A failure the catalogue library has reported.
ProgramFailure reportedFailure();

// programMain's report for the tool named program: "<program>: <text>" on
// standard error, nothing for a failure the library has reported.
FailureReport selectionToolReport(const char* program);

#endif
