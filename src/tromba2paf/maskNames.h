// Names formed per mask: the slit list and .adp paths, the file name part
// and the creation time that identifies the mask's file.
#ifndef QUIRAN_MASK_NAMES_H
#define QUIRAN_MASK_NAMES_H

#include <string>

// "<root>M<mask>Q<quadrant>.<extension>"
std::string maskFileName(const std::string& root, int mask, int quadrant,
                         const std::string& extension);

// The part after the last '/', the whole path when there is none.
std::string fileNamePart(const std::string& path);

// Local time "%Y-%m-%dT%H:%M:%S" followed by ".%03d" with the mask number,
// which stands where milliseconds would.
std::string creationTime(int mask);

// The fourth blank-separated word of an identification string such as
// "@(#) $Id: unit.cpp,v 3.24 ...": the revision.
std::string revisionOf(const std::string& ident);

// True when text holds a character that would end a PAF value or line.
bool breaksPafValue(const std::string& text);

#endif
