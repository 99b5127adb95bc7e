/*
 * Builds per-mask file names such as runM2Q3.dat from root, mask, quadrant and extension, and cuts
 * a path down to its file name.
 */
#include "maskFiles.h"

std::string maskFileName(
    const std::string& root, int mask, int quadrant, const std::string& extension)
{
    return root + "M" + std::to_string(mask) + "Q" + std::to_string(quadrant) + "." + extension;
}

std::string fileNamePart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
