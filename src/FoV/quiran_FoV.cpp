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
#include "objectList.h"
#include "programMain.h"
#include "truncation.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The quadrant argument as a decimal integer: leading digits count, the rest
// is ignored, and text that is no number gives 0.
int quadrantArgument(const char* text)
{
    return saturatedInt(std::strtol(text, nullptr, 10));
}

// The usable field of every quadrant; a missing key reads as 0 (with a
// warning when the quadrant run needs it), but a file that cannot be read is
// a failure, not a field of zeros.
FovConfig readGlobalConfig(int quadrant)
{
    const char* root = quiranRoot();
    if (root == nullptr)
        throw ProgramFailure(1, "QUIRAN is not set");
    const std::string cfgPath = globalConfigPath(root);
    std::unique_ptr<FILE, int (*)(FILE*)> cfg(std::fopen(cfgPath.c_str(), "r"), std::fclose);
    if (!cfg)
        throw fileFailure("read", cfgPath, errno);
    errno = 0;
    const FovConfig config = readFovConfig(cfg.get());
    const std::vector<std::string> warnings = unsetKeyWarnings(cfg.get(), cfgPath, quadrant);
    if (std::ferror(cfg.get()))
        throw fileFailure("read", cfgPath, errno);
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "quiran_FoV: warning: %s\n", warning.c_str());
    return config;
}

int runFoV(int argc, char** argv)
{
    const FovConfig config = readGlobalConfig(argc == 4 ? quadrantArgument(argv[3]) : 0);
    if (argc != 4) {
        std::printf("WRONG INPUT COMMAND LINE: EXIT\n");
        return 1;
    }
    const std::string inPath = argv[1], outPath = argv[2];
    const int quadrant = quadrantArgument(argv[3]);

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
