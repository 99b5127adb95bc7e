/*
 * Fills RunParams from the configuration file and the command line. readConfiguration must run
 * first, because readArguments adds DSPECT and DSLIT into the derived lengths. The sky margin is
 * reached through skyMargin, and skyMarginFormula spells the same arithmetic for messages.
 */
#include "runParams.h"
#include "truncation.h"

#include "KeywordFile.h"
#include "ProgramFailure.h"
#include "configKey.h"
#include "installation.h"
#include "numericArgument.h"

#include <cerrno>

namespace {

// Indexed by argument number; entries 0 to 2 are the program name and two paths, which are not
// read as numbers.
const char* const argumentNames[]
    = {"", "", "", "slit width", "spectrum length", "lower spectrum loss", "higher spectrum loss",
        "minimum sky region", "number of masks", "quadrant number"};

// A negative length makes no mask: boxes and slits would overlap. A read
// of the file that failed ends the run: the key is not missing.
int readLength(KeywordFile& file, const char* key)
{
    const int value = readNeededInt(file, key, "quiran_tromba");
    // Checked after the read: readNeededInt alone would turn a failed read into a missing key read
    // as 0.
    if (file.readFailed())
        throw ProgramFailure(
            1, withSystemReason("cannot read configuration " + file.path(), file.readErrno()));
    if (value < 0)
        throw ProgramFailure(1,
            std::string(key) + " in " + file.path() + " is " + std::to_string(value)
                + "; it must be 0 or more");
    return value;
}

NumericArguments numbersOf(char** argv)
{
    // A number too large to be finite (1e999) is refused rather than held at
    // the end of the int range; text that is no number reads as 0.
    return NumericArguments{argv, argumentNames, NumberText::decimal, 1, ""};
}

} // namespace

void readConfiguration(const char* quiranRoot, RunParams& run)
{
    if (quiranRoot == nullptr || *quiranRoot == '\0')
        throw ProgramFailure(1, "cannot find the configuration: QUIRAN is not set");
    const std::string path = globalConfigPath(quiranRoot);
    errno = 0;
    KeywordFile file;
    if (!file.open(path))
        throw ProgramFailure(1, withSystemReason("cannot open configuration " + path, errno));
    // Read in this order, so a negative or unreadable REFDIM stops the run before DSLIT is read.
    run.REFDIM = readLength(file, "REFDIM");
    run.DSLIT = readLength(file, "DSLIT");
    run.DSPECT = readLength(file, "DSPECT");
}

void readArguments(char** argv, RunParams& run)
{
    const NumericArguments numbers = numbersOf(argv);
    run.wSlit = numbers.finiteFloat(3);
    // The slit pitch: a spectrum of 100, DSPECT 4 and width 1.5 give 105.5, truncated to 105.
    run.ySlit = truncSaturatingNanZero(numbers.finite(4) + run.DSPECT + run.wSlit);
    // Each spectrum loss is widened by a fixed 828 pixels before truncation.
    run.ExtraLArea = truncSaturatingNanZero(numbers.finite(5) + 828);
    run.ExtraHArea = truncSaturatingNanZero(numbers.finite(6) + 828);
    run.sky = skyMargin(skyRegionArgument(argv), run.DSLIT);
    run.nExp = numbers.truncated(8);
    run.nQuad = numbers.truncated(9);
    // Only the first letter counts; an empty argument gives '\0', which no algorithm takes.
    run.option = argv[10][0];
}

double skyRegionArgument(char** argv)
{
    return numbersOf(argv).finite(7);
}

int skyMargin(double skyRegion, int DSLIT)
{
    // DSLIT / 2 is integer division: sky 8 and DSLIT 5 give 8 + 0.5 + 2 = 10.5, truncated to 10.
    return truncSaturatingNanZero(skyRegion + 0.5 + (DSLIT / 2));
}

std::string skyMarginFormula(double skyRegion, int DSLIT)
{
    // An odd DSLIT loses its half pixel before the sum.
    const std::string half = DSLIT % 2 == 0 ? "DSLIT " + std::to_string(DSLIT) + " / 2"
                                            : "(DSLIT " + std::to_string(DSLIT) + " - 1) / 2";
    char sky[32];
    std::snprintf(sky, sizeof sky, "%.15g", skyRegion);
    const double sum = skyRegion + 0.5 + (DSLIT / 2);
    // The same bounds at which the margin is held rather than truncated, so the message names what
    // skyMargin did.
    const bool held = sum >= 2147483647.0 || sum <= -2147483648.0;
    return "sky " + std::string(sky) + " + 0.5 + " + half
        + (held ? ", held within the int range" : ", truncated");
}

void requireSlitPitch(const RunParams& run)
{
    // ySlit is an int, so this demands a pitch of one whole pixel.
    if (run.ySlit >= 1)
        return;
    throw ProgramFailure(1,
        "the slit pitch (spectrum length + DSPECT + slit width) is " + std::to_string(run.ySlit)
            + " pixels; it must be at least 1");
}

void writeDashes(std::FILE* out)
{
    std::fputs("----------------------------------------------------\n", out);
}

void writeUsage(std::FILE* out)
{
    writeDashes(out);
    std::fputs("      TROMBA: SLIT POSITIONING OPTIMIZATION CODE\n", out);
    writeDashes(out);
    std::fputs("         WRONG INPUT COMMAND LINE: EXIT\n", out);
    writeDashes(out);
    std::fputs("PAR 1:input file name\n"
               "PAR 2:output file name without extention\n"
               "PAR 3:slit width(pix)\n"
               "PAR 4:spectra length(pix)\n"
               "PAR 5:lower spectra loss (pix)\n"
               "PAR 6:higher spectra loss (pix)\n"
               "PAR 7:minimum sky region required (pix)\n"
               "PAR 8:number of masks\n"
               "PAR 9:quadrant number\n"
               "PAR 10:type of algorithm:N/n=Normal_Opt M/m=Max_Opt\n"
               "    N=do not change object X-dimension distribution\n"
               "    M=get more objects but small ones are favored\n",
        out);
    writeDashes(out);
}
