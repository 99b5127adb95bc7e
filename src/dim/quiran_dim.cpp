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
#include <cstdio>
#include <string>
#include <vector>

static const char quiranDimIdent[] __attribute__((used))
= "@(#) $Id: quiran_dim.cpp,v 1.4 2026/12/14 object-list preparation $";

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
        sexagesimal_cat in;
        const ReadStatus status = readSexagesimal(listIn, in);
        if (status == ReadStatus::End)
            break;
        if (status != ReadStatus::Ok)
            throw readFailure(listPath, listIn, status);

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
