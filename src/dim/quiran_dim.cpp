// quiran_dim: turns a sexagesimal object list into an object list in degrees
// and gives every curved object (letter A) the X midpoint and half X span of
// its curve from the curved-slit Bezier file.
//
//   quiran_dim <sexagesimal list> <curved-slit file> <output list>
#include "FieldScanner.h"
#include "OutputFile.h"
#include "ProgramFailure.h"
#include "curveTable.h"
#include "objectList.h"
#include "programMain.h"
#include "sexagesimal.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<arc_cat> readCurves(const std::string& arcPath, std::string arcText)
{
    std::vector<arc_cat> curves;
    FieldScanner arcIn(std::move(arcText));
    for (;;) {
        arc_cat curve;
        const ReadStatus status = readArc(arcIn, curve);
        if (status == ReadStatus::End)
            return curves;
        if (status != ReadStatus::Ok)
            throw readFailure(arcPath, arcIn, status);
        curves.push_back(curve);
    }
}

// A record that reads but names no real position, reported where it begins.
ProgramFailure malformedAt(const std::string& path, int line, const std::string& why)
{
    return ProgramFailure(1, path + " line " + std::to_string(line) + ": malformed record: " + why);
}

// Refuses RA and Dec tokens that name no position on the sky (degrees typed
// for hours would otherwise land far beyond 360).
void requirePosition(const std::string& path, int line, const sexagesimal_cat& in)
{
    if (!raTokenInRange(in.ra))
        throw malformedAt(path, line,
            "RA " + in.ra
                + " is not hours:minutes:seconds with hours below 24 and minutes and "
                  "seconds below 60");
    if (!decTokenInRange(in.dec))
        throw malformedAt(path, line,
            "Dec " + in.dec
                + " is not degrees:minutes:seconds within 90 degrees with minutes "
                  "and seconds below 60");
}

int runDim(int argc, char** argv)
{
    if (argc != 4)
        return 0;
    const std::string listPath = argv[1], arcPath = argv[2], outPath = argv[3];

    std::string listText, arcText;
    if (!readWholeFile(listPath, listText))
        throw fileFailure("read", listPath, errno);
    if (!readWholeFile(arcPath, arcText))
        throw fileFailure("read", arcPath, errno);
    OutputFile out;
    if (!out.open(outPath))
        throw fileFailure("create", outPath, errno);

    const std::vector<arc_cat> curves = readCurves(arcPath, std::move(arcText));
    FieldScanner listIn(std::move(listText));
    for (;;) {
        listIn.atEnd();
        const int recordLine = listIn.line();
        sexagesimal_cat in;
        const ReadStatus status = readSexagesimal(listIn, in);
        if (status == ReadStatus::End)
            break;
        if (status != ReadStatus::Ok)
            throw readFailure(listPath, listIn, status);
        requirePosition(listPath, recordLine, in);

        std::printf("Num:%d\n", in.ID);
        catalog record;
        record.ID = in.ID;
        record.ra = raTokenToDegrees(in.ra);
        record.dec = decTokenToDegrees(in.dec);
        record.x = in.x;
        record.y = in.y;
        record.d = in.d;
        record.f = in.f;
        if (in.f == 'A') {
            if (const arc_cat* curve = lastCurveOf(curves, in.ID))
                curveXGeometry(*curve, record.x, record.d);
            if (!std::isfinite(record.x) || !std::isfinite(record.d))
                throw malformedAt(listPath, recordLine,
                    "the curve of object " + std::to_string(in.ID) + " in " + arcPath
                        + " spans beyond the single precision range");
        }
        if (writeCatalog(out.stream(), record) < 0)
            break; // commit() reports it
    }

    if (!out.commit())
        throw fileFailure("write", outPath, errno);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return programMain("quiran_dim", runDim, argc, argv);
}
