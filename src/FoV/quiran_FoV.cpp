// quiran_FoV: copies the objects of an object list that lie in the usable
// field of one quadrant, as set in $QUIRAN/config/quiran.cfg.
//
//   quiran_FoV <input list> <output list> <quadrant>
#include "FieldScanner.h"
#include "OutputFile.h"
#include "ProgramFailure.h"
#include "fovConfig.h"
#include "fovTest.h"
#include "installation.h"
#include "numericArgument.h"
#include "objectList.h"
#include "programMain.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const argumentNames[] = {"", "", "", "quadrant number"};

// The usable field of every quadrant; a missing key reads as 0 (with a
// warning when the quadrant run needs it), but a file that cannot be read is
// a failure, not a field of zeros.
FovConfig readGlobalConfig(int quadrant)
{
    const char* root = quiranRoot();
    if (root == nullptr)
        throw ProgramFailure(1, "QUIRAN is not set");
    const std::string cfgPath = globalConfigPath(root);
    KeywordFile cfg;
    if (!cfg.open(cfgPath))
        throw fileFailure("read", cfgPath, errno);
    const FovConfig config = readFovConfig(cfg);
    const std::vector<std::string> warnings = unsetKeyWarnings(cfg, quadrant);
    if (cfg.readFailed())
        throw fileFailure("read", cfgPath, cfg.readErrno());
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "quiran_FoV: warning: %s\n", warning.c_str());
    return config;
}

int runFoV(int argc, char** argv)
{
    // The configuration is read before the argument count is tested; its
    // warnings name the keys of the quadrant asked for, if any.
    double asked = 0;
    if (argc == 4)
        readFiniteNumber(argv[3], NumberText::integer, asked);
    const FovConfig config = readGlobalConfig(static_cast<int>(asked));
    if (argc != 4) {
        std::printf("WRONG INPUT COMMAND LINE: EXIT\n");
        return 1;
    }
    const std::string inPath = argv[1], outPath = argv[2];
    // A decimal integer: leading digits count, the rest is ignored. Text that
    // does not begin with a digit (after an optional sign) is refused: read
    // as 0 it would quietly filter every object out.
    const NumericArguments numbers{argv, argumentNames, NumberText::integer, 1, ""};
    const int quadrant = numbers.truncated(3);

    std::string text;
    if (!readWholeFile(inPath, text))
        throw fileFailure("read", inPath, errno);
    OutputFile out;
    if (!out.open(outPath))
        throw fileFailure("create", outPath, errno);

    if (quadrant >= 1 && quadrant <= 4) {
        FieldScanner in(std::move(text));
        for (;;) {
            catalog record;
            const ReadStatus status = readCatalog(in, record);
            if (status == ReadStatus::End)
                break;
            if (status != ReadStatus::Ok)
                throw readFailure(inPath, in, status);
            if (insideField(config, quadrant, record.x, record.y)
                && writeCatalog(out.stream(), record) < 0)
                break; // commit() reports it
        }
    }

    if (!out.commit())
        throw fileFailure("write", outPath, errno);
    std::printf("            PROGRAM NORMALY TERMINATED\n");
    std::printf("%s\n", std::string(52, '-').c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return programMain("quiran_FoV", runFoV, argc, argv);
}
