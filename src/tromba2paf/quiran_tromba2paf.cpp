// quiran_tromba2paf: writes the aperture definition file of each mask from
// the optimiser's slit lists, the curved-slit file and the image header
// keywords, with the mask's shutter bands, and logs the run.
//
// Exit statuses: 0 after a complete run and after a wrong argument count;
// 253 when the configuration cannot be read; 254 when the run cannot go on
// (QUIRAN unset, log not opened or not written, header keyword file or slit
// list not readable, a negative SHUT_TOL, text that would not read back);
// 255 when an .adp name is too long or an .adp cannot be written. Failures
// go to the log, or to standard error when the log is not there to take them.
#include "FieldScanner.h"
#include "KeywordFile.h"
#include "OutputFile.h"
#include "RunLog.h"
#include "adpWriter.h"
#include "configKey.h"
#include "curvedSlits.h"
#include "headerKeywords.h"
#include "installation.h"
#include "maskFiles.h"
#include "maskNames.h"
#include "maskSlits.h"
#include "numericArgument.h"
#include "programMain.h"
#include "shutterBands.h"
#include "tromba2pafStatus.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

static const char tromba2pafIdent[] __attribute__((used))
= "@(#) $Id: quiran_tromba2paf.cpp,v " QUIRAN_VERSION " aperture definition writer $";

namespace {

// Longest .adp file name, without directories.
const size_t kLongestFileName = 79;
const int kNameRule = 78;

const char* const argumentNames[]
    = {"", "", "", "number of masks", "", "spectrum length", "sky region"};

// Truncated toward zero; below 1 means no mask.
int maskCount(const NumericArguments& numbers)
{
    const double value = numbers.finite(3);
    if (!(value >= 1))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

struct Arguments {
    std::string inrootf;
    std::string outrootf;
    int nexp = 0;
    std::string grism;
    float spectlen = 0; // pixels
    float skyregion = 0; // pixels
};

// Standard decimal conversion; infinity and not-a-number are refused (an
// infinite mask count would never end, an infinite length would be written).
Arguments takeArguments(char** argv)
{
    const NumericArguments numbers{
        argv, argumentNames, NumberText::standard, kStatusStopped, "ERROR "};
    Arguments a;
    a.inrootf = argv[1];
    a.outrootf = argv[2];
    a.nexp = maskCount(numbers);
    a.grism = argv[4];
    a.spectlen = numbers.finiteFloat(5);
    a.skyregion = numbers.finiteFloat(6);
    return a;
}

// A failure whose text is one line of the log.
ProgramFailure logged(int status, const std::string& line)
{
    return ProgramFailure(status, line);
}

// The log line of a file that failed while it was read.
std::string readError(const std::string& path, int savedErrno)
{
    return withSystemReason("ERROR could not read " + path, savedErrno);
}

class Run {
public:
    int main(int argc, char** argv);
    // Into the log while it takes lines, else on standard error.
    void report(const ProgramFailure& failure);

private:
    void openLog();
    void readConfiguration(const std::string& path);
    void readCurveFile();
    void readHeaderFile();
    void writeMask(int mask);
    void readMaskSlits(const std::string& trombaf, MaskSlits& slits);
    void acceptRead(const std::string& path, const ListRead& read);

    RunLog log_;
    int tolerance_ = 0; // SHUT_TOL, pixels; lowered by empty bands for the rest of the run
    Arguments args_;
    std::string version_;
    std::string arcPath_;
    std::vector<arc_cat> curves_;
    HeaderKeywords header_;
};

void Run::report(const ProgramFailure& failure)
{
    if (log_.takesLines()) {
        try {
            log_.write("%s\n", failure.what());
            log_.finish();
            return;
        } catch (const ProgramFailure& lost) {
            std::fprintf(stderr, "%s\n", lost.what());
        }
    }
    std::fprintf(stderr, "%s\n", failure.what());
}

void Run::openLog()
{
    const char* dirQUIRAN = quiranRoot();
    if (dirQUIRAN == nullptr)
        throw ProgramFailure(kStatusStopped,
            "ERROR QUIRAN is not set: it names the installation "
            "root that holds config/quiran.cfg and LOGS/");
    const std::string logPath = std::string(dirQUIRAN) + "/LOGS/quiran_tromba2paf.log";
    if (!log_.open(logPath))
        throw ProgramFailure(kStatusStopped,
            "ERROR -1 Could not open " + logPath
                + " file\n"
                  "This file is the log file to report all the message of the "
                  "quiran_tromba2paf process\n"
                  "Check the filesystem status (space or errors of write");
    log_.startFrame(logPath);
}

// A configuration that cannot be opened or read ends the run: its tolerance
// would silently be 0. A tolerance that is missing or not a number is 0,
// with a warning; a negative one makes no bands and stops the run.
void Run::readConfiguration(const std::string& path)
{
    KeywordFile config;
    if (!config.open(path))
        throw logged(kStatusNoConfig,
            "ERROR Could not open " + path + " to read teh parameter of config quiran.");
    const KeyReading reading = config.reading("SHUT_TOL", true);
    tolerance_ = config.integer("SHUT_TOL");
    if (config.readFailed())
        throw logged(kStatusNoConfig, readError(path, config.readErrno()));
    if (reading != KeyReading::Number) {
        const std::string warning = keyWarning(reading, "SHUT_TOL", path);
        std::fprintf(stderr, "quiran_tromba2paf: warning: %s\n", warning.c_str());
        log_.write("WARNING %s\n", warning.c_str());
    }
    if (tolerance_ < 0)
        throw logged(kStatusStopped,
            "ERROR SHUT_TOL in " + path + " is " + std::to_string(tolerance_)
                + "; it must be 0 or more");
}

// A malformed record stops the run, and so does a last record cut short:
// counted, it would make a wrong mask (a curved slit written as a box).
void Run::acceptRead(const std::string& path, const ListRead& read)
{
    if (read.status == ReadStatus::End)
        return;
    throw logged(kStatusStopped,
        "ERROR " + path + " line " + std::to_string(read.line) + ": "
            + readStatusText(read.status));
}

// A missing curve file means no curves; one that is there but cannot be
// opened (no right to read it), fails while it is read, or is damaged, stops
// the run: its curves would silently be written as 0.
void Run::readCurveFile()
{
    arcPath_ = args_.inrootf + ".arc";
    std::string text;
    const WholeFile read = readWholeFileStatus(arcPath_, text);
    if (read == WholeFile::ReadFailed || (read == WholeFile::NotOpened && errno != ENOENT))
        throw logged(kStatusStopped, readError(arcPath_, errno));
    if (read == WholeFile::Read)
        acceptRead(arcPath_, readCurves(text, curves_));
}

void Run::readHeaderFile()
{
    const std::string path = args_.inrootf + ".cfg";
    KeywordFile file;
    if (!file.open(path))
        throw logged(kStatusStopped, "ERROR could not open " + path);
    header_ = readHeaderKeywords(file);
    if (file.readFailed())
        throw logged(kStatusStopped, readError(path, file.readErrno()));
    if (const char* key = unsafeHeaderKey(header_))
        throw logged(kStatusStopped,
            std::string("ERROR the value of ") + key + " in " + path
                + " holds a double quote or a line end");
    const std::string nonFinite = nonFiniteHeaderKey(header_);
    if (!nonFinite.empty())
        throw logged(kStatusStopped,
            "ERROR the value of " + nonFinite + " in " + path + " is not a finite number");
}

void Run::readMaskSlits(const std::string& trombaf, MaskSlits& slits)
{
    std::string text;
    const WholeFile read = readWholeFileStatus(trombaf, text);
    if (read == WholeFile::NotOpened)
        throw logged(kStatusStopped, "ERROR could not open " + trombaf);
    if (read == WholeFile::ReadFailed)
        throw logged(kStatusStopped, readError(trombaf, errno));
    acceptRead(trombaf, readSlitList(text, slits));
}

// Leaves the mask's file in place, or raises the run's failure.
void Run::writeMask(int mask)
{
    const std::string creaTime = creationTime(mask);
    const std::string trombaf = maskFileName(args_.outrootf, mask, header_.quadrant, "dat");
    const std::string paff = maskFileName(args_.outrootf, mask, header_.quadrant, "adp");
    const std::string paffname = fileNamePart(paff);

    log_.rule('-', kNameRule);
    log_.write("CHECK NAME'S LENGHT OF %s\n", paff.c_str());
    log_.write("Name of files:\n\tlenght[%d], [%s]\n\t[%s]\n", static_cast<int>(paffname.size()),
        paff.c_str(), paffname.c_str());
    log_.rule('-', kNameRule);
    if (paffname.size() > kLongestFileName) {
        const std::string tooLong = "The adp file " + paffname + " is mayor of "
            + std::to_string(kLongestFileName) + ", could change the name.";
        std::fprintf(stderr, "%s\n", tooLong.c_str());
        throw logged(kStatusBadOutput, tooLong);
    }
    if (const char* fault = pafValueFault(paffname))
        throw logged(kStatusStopped,
            "ERROR the name of the adp file of mask " + std::to_string(mask) + " " + fault);

    MaskSlits slits;
    readMaskSlits(trombaf, slits);

    std::vector<int> unmatched;
    const std::vector<output_arc> curved = joinCurves(slits, curves_, unmatched);
    for (int id : unmatched)
        log_.write(
            "WARNING no curve for the curved slit %d in %s: its curve values are written as 0\n",
            id, arcPath_.c_str());

    const ShutterBands bands
        = computeShutterBands(slits.records, slits.nref, slits.narc, tolerance_);
    if (bands.stretchedBand != 0)
        log_.write(
            "WARNING shutter band %d of %s is empty with SHUT_TOL 0: it runs from %d to %d\n",
            bands.stretchedBand, trombaf.c_str(), bands.lower.back(), kShutterTop);

    OutputFile out;
    if (!out.open(paff))
        throw logged(kStatusBadOutput, "ERROR: Could not open the " + paff + " file");
    AdpContent content;
    content.header = &header_;
    content.version = version_;
    content.creaTime = creaTime;
    content.paffname = paffname;
    content.grism = args_.grism;
    content.spectlen = args_.spectlen;
    content.skyregion = args_.skyregion;
    content.mask = &slits;
    content.curved = &curved;
    content.bands = &bands;
    const std::string overlong = writeAdp(out.stream(), content);
    if (!overlong.empty())
        throw logged(kStatusStopped,
            "ERROR the value of " + overlong + " in " + paff
                + " is too long to read back: a keyword line holds at most "
                + std::to_string(kLongestPafLine) + " characters");
    if (std::fflush(out.stream()) != 0 || std::ferror(out.stream()))
        throw logged(kStatusBadOutput, "ERROR: Could not write the " + paff + " file");
    // The text is complete: failing to put it under its name (a folder in
    // the way, no right to replace it) is the file that cannot be created.
    if (!out.commit())
        throw logged(kStatusBadOutput, "ERROR: Could not open the " + paff + " file");
}

int Run::main(int argc, char** argv)
{
    openLog();
    const std::string configPath = globalConfigPath(quiranRoot());
    log_.write("Configfile = [%s]\n", configPath.c_str());
    readConfiguration(configPath);

    if (argc != 7) {
        log_.wrongCommandLine();
        log_.finish();
        return 0;
    }
    args_ = takeArguments(argv);
    if (const char* fault = pafValueFault(args_.grism))
        throw logged(kStatusStopped, std::string("ERROR the grism name ") + fault);
    if (!pafLineFits(kGrismKey, args_.grism))
        throw logged(kStatusStopped,
            "ERROR the grism name is too long: a keyword line holds at most "
                + std::to_string(kLongestPafLine - std::string(kGrismKey).size() - 3)
                + " characters of it");
    version_ = revisionOf(tromba2pafIdent);

    readCurveFile();
    readHeaderFile();
    for (int mask = 1; mask <= args_.nexp; ++mask)
        writeMask(mask);

    log_.endFrame();
    log_.finish();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Run run;
    return programMain(
        "quiran_tromba2paf", [&run](int count, char** args) { return run.main(count, args); }, argc,
        argv, [&run](const ProgramFailure& failure) { run.report(failure); });
}
