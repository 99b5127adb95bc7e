// Names of the files one mask of one quadrant passes along the road: the
// slit list the optimiser writes and the aperture definition file made
// from it.
#ifndef QUIRAN_MASK_FILES_H
#define QUIRAN_MASK_FILES_H

#include <string>

// "<root>M<mask>Q<quadrant>.<extension>", e.g. extension "dat" or "adp".
std::string maskFileName(
    const std::string& root, int mask, int quadrant, const std::string& extension);

// The part after the last '/', the whole path when there is none.
std::string fileNamePart(const std::string& path);

#endif
