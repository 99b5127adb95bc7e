// The cross-match case folders hold no FITS image: each name listed in a
// case's "images" file is made here, with the field layout of FitsLayout.
#include "caseFolder.h"
#include "crossFixture.h"

#include <fstream>

void prepareCase(const std::string& caseDir, const std::string& runDir)
{
    std::ifstream images(caseDir + "/images");
    for (std::string name; std::getline(images, name);)
        if (!name.empty())
            writeFits(runDir + "/" + name, FitsLayout());
}
