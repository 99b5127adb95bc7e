// What identifies one mask's aperture definition file: its creation time and
// the program's revision, and the texts that would break a PAF line.
#ifndef QUIRAN_MASK_NAMES_H
#define QUIRAN_MASK_NAMES_H

#include <string>

// Local time "%Y-%m-%dT%H:%M:%S" followed by ".%03d" with the mask number,
// which stands where milliseconds would.
std::string creationTime(int mask);

// The fourth blank-separated word of an identification string such as
// "@(#) $Id: unit.cpp,v 3.24 ...": the revision.
std::string revisionOf(const std::string& ident);

// True when text holds a character that would end a PAF value or line.
bool breaksPafValue(const std::string& text);

// Why text cannot stand as a PAF value: "holds a double quote or a line end",
// or "holds a semicolon" (the keyword reader ends a line there); nullptr
// when it can.
const char* pafValueFault(const std::string& text);

// Longest keyword line, without its line end, that the keyword reader takes
// in one piece.
const size_t kLongestPafLine = 255;

// True when the line key "value" reads back whole.
bool pafLineFits(const std::string& key, const std::string& value);

#endif
