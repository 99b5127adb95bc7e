// The selection tools' output, written in one go once every row is read.
#ifndef QUIRAN_SEL_STANDARD_OUTPUT_H
#define QUIRAN_SEL_STANDARD_OUTPUT_H

#include <cstddef>

// Writes size bytes of data to standard output. Throws ProgramFailure
// "cannot write standard output: <reason>" when a write fails: the stream
// keeps only that a write failed, not why, so the reason is taken here.
void writeStandardOutput(const char* data, size_t size);

#endif
