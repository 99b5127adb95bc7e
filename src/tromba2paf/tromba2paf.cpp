// quiran_tromba2paf: writes the aperture definition file of each mask from
// the optimiser's slit lists, the curved-slit file and the image header
// keywords, with the mask's shutter bands, and logs the run.
//
// Exit statuses: 0 after a complete run and after a wrong argument count;
// 253 when the configuration cannot be opened; 254 when the run cannot go on
// (QUIRAN unset, log, header keyword file or slit list not readable, unsafe
// text); 255 when an .adp name is too long or an .adp cannot be written.
#include "adpWriter.h"
#include "curvedSlits.h"
#include "fieldScanner.h"
#include "headerKeywords.h"
#include "kardoKey.h"
#include "maskNames.h"
#include "maskSlits.h"
#include "outputFile.h"
#include "runLog.h"
#include "shutterBands.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

static const char tromba2pafIdent[] __attribute__((used)) =
    "@(#) $Id: tromba2paf.cpp,v 3.24 2026/12/14 aperture definition writer $";

namespace {

const int kStatusNoConfig = 253;
const int kStatusStopped = 254;
const int kStatusBadOutput = 255;

// Longest .adp file name, without directories.
const size_t kLongestFileName = 79;
const int kNameRule = 78;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File openForReading(const std::string& path)
{
    return File(std::fopen(path.c_str(), "r"), std::fclose);
}

// Standard decimal conversion truncated toward zero; below 1 means no mask.
int maskCount(const char* text)
{
    const double value = std::strtod(text, nullptr);
    if (!(value >= 1)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

struct Arguments {
    std::string inrootf;
    std::string outrootf;
    int nexp = 0;
    std::string grism;
    float spectlen = 0;   // pixels
    float skyregion = 0;  // pixels
};

Arguments takeArguments(char** argv)
{
    Arguments a;
    a.inrootf = argv[1];
    a.outrootf = argv[2];
    a.nexp = maskCount(argv[3]);
    a.grism = argv[4];
    a.spectlen = static_cast<float>(std::strtod(argv[5], nullptr));
    a.skyregion = static_cast<float>(std::strtod(argv[6], nullptr));
    return a;
}

class Run {
public:
    int main(int argc, char** argv);

private:
    bool readConfiguration(const std::string& path);
    bool readCurveFile();
    bool readHeaderFile();
    int writeMask(int mask);
    bool readMaskSlits(const std::string& trombaf, MaskSlits& slits);
    bool acceptRead(const std::string& path, const ListRead& read);
    int stop(int status);

    RunLog log_;
    int tolerance_ = 0;  // SHUT_TOL, pixels; lowered by empty bands for the rest of the run
    Arguments args_;
    std::string version_;
    std::string arcPath_;
    std::vector<arc_cat> curves_;
    HeaderKeywords header_;
};

int Run::stop(int status)
{
    log_.close();
    return status;
}

bool Run::readConfiguration(const std::string& path)
{
    File config = openForReading(path);
    if (!config) return false;
    kardoKeyInt(config.get(), "SHUT_TOL", &tolerance_);
    return true;
}

// A malformed record stops the run; a last record cut short is kept, with a
// warning.
bool Run::acceptRead(const std::string& path, const ListRead& read)
{
    if (read.status == ReadStatus::Malformed) {
        log_.write("ERROR %s line %d: %s\n", path.c_str(), read.line, readStatusText(read.status));
        return false;
    }
    if (read.status == ReadStatus::Truncated)
        log_.write("WARNING %s line %d: %s\n", path.c_str(), read.line,
                   readStatusText(read.status));
    return true;
}

// A missing curve file means no curves; a damaged one stops the run.
bool Run::readCurveFile()
{
    arcPath_ = args_.inrootf + ".arc";
    std::string text;
    if (!readWholeFile(arcPath_, text)) return true;
    return acceptRead(arcPath_, readCurves(text, curves_));
}

bool Run::readHeaderFile()
{
    const std::string path = args_.inrootf + ".cfg";
    File file = openForReading(path);
    if (!file) {
        log_.write("ERROR could not open %s\n", path.c_str());
        return false;
    }
    header_ = readHeaderKeywords(file.get());
    if (const char* key = unsafeHeaderKey(header_)) {
        log_.write("ERROR the value of %s in %s holds a double quote or a line end\n", key,
                   path.c_str());
        return false;
    }
    return true;
}

bool Run::readMaskSlits(const std::string& trombaf, MaskSlits& slits)
{
    std::string text;
    if (!readWholeFile(trombaf, text)) {
        log_.write("ERROR could not open %s\n", trombaf.c_str());
        return false;
    }
    return acceptRead(trombaf, readSlitList(text, slits));
}

// Returns 0 when the mask's file is in place, else the run's exit status.
int Run::writeMask(int mask)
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
        const char* format = "The adp file %s is mayor of %d, could change the name.\n";
        log_.write(format, paffname.c_str(), static_cast<int>(kLongestFileName));
        std::fprintf(stderr, format, paffname.c_str(), static_cast<int>(kLongestFileName));
        return kStatusBadOutput;
    }
    if (breaksPafValue(paffname)) {
        log_.write("ERROR the name of the adp file of mask %d holds a double quote or a line end\n",
                   mask);
        return kStatusStopped;
    }

    MaskSlits slits;
    if (!readMaskSlits(trombaf, slits)) return kStatusStopped;

    std::vector<int> unmatched;
    const std::vector<output_arc> curved = joinCurves(slits, curves_, unmatched);
    for (int id : unmatched)
        log_.write("WARNING no curve for the curved slit %d in %s: its curve values are written as 0\n",
                   id, arcPath_.c_str());

    const ShutterBands bands =
        computeShutterBands(slits.records, slits.nref, slits.narc, tolerance_);
    if (bands.stretchedBand != 0)
        log_.write("WARNING shutter band %d of %s is empty with SHUT_TOL 0: it runs from %d to %d\n",
                   bands.stretchedBand, trombaf.c_str(), bands.lower.back(), kShutterTop);

    OutputFile out;
    if (!out.open(paff)) {
        log_.write("ERROR: Could not open the %s file\n", paff.c_str());
        return kStatusBadOutput;
    }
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
    writeAdp(out.stream(), content);
    if (std::fflush(out.stream()) != 0 || std::ferror(out.stream())) {
        log_.write("ERROR: Could not write the %s file\n", paff.c_str());
        return kStatusBadOutput;
    }
    // The text is complete: failing to put it under its name (a folder in
    // the way, no right to replace it) is the file that cannot be created.
    if (!out.commit()) {
        log_.write("ERROR: Could not open the %s file\n", paff.c_str());
        return kStatusBadOutput;
    }
    return 0;
}

int Run::main(int argc, char** argv)
{
    const char* dirQUIRAN = std::getenv("QUIRAN");
    if (dirQUIRAN == nullptr || *dirQUIRAN == '\0') {
        std::fprintf(stderr, "ERROR QUIRAN is not set: it names the installation root that "
                             "holds config/quiran.cfg and LOGS/\n");
        return kStatusStopped;
    }
    const std::string logPath = std::string(dirQUIRAN) + "/LOGS/quiran_tromba2paf.log";
    if (!log_.open(logPath)) {
        std::fprintf(stderr,
                     "ERROR -1 Could not open %s file\n"
                     "This file is the log file to report all the message of the "
                     "quiran_tromba2paf process\n"
                     "Check the filesystem status (space or errors of write\n",
                     logPath.c_str());
        return kStatusStopped;
    }
    log_.startFrame(logPath);

    const std::string configPath = std::string(dirQUIRAN) + "/config/quiran.cfg";
    log_.write("Configfile = [%s]\n", configPath.c_str());
    if (!readConfiguration(configPath)) {
        log_.write("ERROR Could not open %s to read teh parameter of config quiran.\n",
                   configPath.c_str());
        return stop(kStatusNoConfig);
    }

    if (argc != 7) {
        log_.wrongCommandLine();
        return stop(0);
    }
    args_ = takeArguments(argv);
    if (breaksPafValue(args_.grism)) {
        log_.write("ERROR the grism name holds a double quote or a line end\n");
        return stop(kStatusStopped);
    }
    version_ = revisionOf(tromba2pafIdent);

    if (!readCurveFile() || !readHeaderFile()) return stop(kStatusStopped);

    for (int mask = 1; mask <= args_.nexp; ++mask) {
        const int status = writeMask(mask);
        if (status != 0) return stop(status);
    }

    log_.endFrame();
    return stop(0);
}

} // namespace

int main(int argc, char** argv)
{
    Run run;
    return run.main(argc, argv);
}
