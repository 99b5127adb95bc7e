// quiran_cross: ties the instrument's pixel catalogue of a field to an
// astronomer's RA/Dec catalogue through the field image's world coordinate
// system, refines the plate solution and predicts pixel positions.
#include <cstdio>
#include <string>

#include "crossArgs.h"
#include "crossRun.h"
#include "plateFit.h"
#include "programMain.h"

namespace {

int runCrossProgram(int argc, char** argv)
{
    if (argc != crossArgCount + 1) {
        printUsage();
        return 1;
    }
    const CrossArgs args = takeArguments(argv);
    if (args.fitplate < plateMinCoeff || args.fitplate > plateMaxCoeff)
        throw ProgramFailure(1,
            "number of parameters to fit must be from " + std::to_string(plateMinCoeff) + " to "
                + std::to_string(plateMaxCoeff) + ", not " + std::to_string(args.fitplate));
    return runCross(args);
}

void reportFailure(const ProgramFailure& failure)
{
    std::fprintf(stderr, "Error-Cross: %s\n", failure.what());
}

} // namespace

int main(int argc, char** argv)
{
    return programMain("quiran_cross", runCrossProgram, argc, argv, reportFailure);
}
