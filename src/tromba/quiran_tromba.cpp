// quiran_tromba: places reference boxes, curved slits and strips of straight
// slits on successive masks of one quadrant and writes one slit list per mask.
#include "installation.h"
#include "maskRun.h"
#include "objectTables.h"
#include "programMain.h"
#include "runParams.h"
#include "sharedIdentifiers.h"

#include <cstdio>

namespace {

int runTromba(int argc, char** argv)
{
    RunParams run;
    readConfiguration(quiranRoot(), run);
    if (argc != kTrombaArguments + 1) {
        writeUsage(stdout);
        return 0;
    }
    readArguments(argv, run);
    requireSlitPitch(run);
    std::fputs("TROMBA: SLIT POSITIONING OPTIMIZATION CODE\n", stdout);
    writeDashes(stdout);

    ObjectTables tables = readObjectList(argv[1]);
    reachObjectMargins(tables, run.sky);
    warnSharedIdentifiers(tables, stderr);
    Unplaceable unplaceable(skyMarginFormula(skyRegionArgument(argv), run.DSLIT));
    for (int mask = 1; mask <= run.nExp; ++mask)
        runMask(mask, tables, run, argv[2], stdout, unplaceable);
    unplaceable.warn(tables.obj, run, stderr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return programMain("quiran_tromba", runTromba, argc, argv);
}
