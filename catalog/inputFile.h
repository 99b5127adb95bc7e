// Opening a table file for reading, refused with "can't open file: " and
// the system's reason (a folder is refused too: it reads as no text), and
// reading its lines as the table reads them.
#ifndef QUIRAN_CATALOG_INPUTFILE_H
#define QUIRAN_CATALOG_INPUTFILE_H

#include <fstream>
#include <string>

// 0, or 1 after a report.
int openInputFile(const char* file, std::ifstream& in);

// Reads one line, without its line feed, as std::getline does (a final line
// without line feed is a line), and ends it at a NUL byte: a table's text
// ends there, while the lines after it are read on.
std::istream& readTableLine(std::istream& in, std::string& line);

// Whether line is the one that ends a table's rows: it begins "[EOD]".
bool isEndOfData(const char* line);

#endif
