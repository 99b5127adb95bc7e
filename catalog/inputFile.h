// Opening a table file for reading, refused with "can't open file: " and
// the system's reason (a folder is refused too: it reads as no text).
#ifndef QUIRAN_CATALOG_INPUTFILE_H
#define QUIRAN_CATALOG_INPUTFILE_H

#include <fstream>

// 0, or 1 after a report.
int openInputFile(const char* file, std::ifstream& in);

#endif
