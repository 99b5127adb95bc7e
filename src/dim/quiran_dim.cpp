// quiran_dim: turns a sexagesimal object list into an object list in degrees
// and gives every curved object (letter A) the X midpoint and half X span of
// its curve from the curved-slit Bezier file.
//
//   quiran_dim <sexagesimal list> <curved-slit file> <output list>
#include "curveTable.h"
#include "fieldScanner.h"
#include "objectList.h"
#include "outputFile.h"
#include "programFailure.h"
#include "sexagesimal.h"

#include <cstdio>
#include <string>
#include <vector>

static const char quiranDimIdent[] __attribute__((used)) =
    "@(#) $Id: quiran_dim.cpp,v 1.4 2026/12/14 object-list preparation $";

namespace {

const char* const kProgram = "quiran_dim";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) return 0;
    const std::string listPath = argv[1], arcPath = argv[2], outPath = argv[3];

    std::string listText, arcText;
    if (!readWholeFile(listPath, listText)) return reportFileFailure(kProgram, "read", listPath);
    if (!readWholeFile(arcPath, arcText)) return reportFileFailure(kProgram, "read", arcPath);
    OutputFile out;
    if (!out.open(outPath)) return reportFileFailure(kProgram, "create", outPath);

    std::vector<arc_cat> curves;
    FieldScanner arcIn(std::move(arcText));
    for (;;) {
        arc_cat curve;
        const ReadStatus status = readArc(arcIn, curve);
        if (status == ReadStatus::End) break;
        if (status != ReadStatus::Ok) return reportReadFailure(kProgram, arcPath, arcIn, status);
        curves.push_back(curve);
    }

    FieldScanner listIn(std::move(listText));
    for (;;) {
        sexagesimal_cat in;
        const ReadStatus status = readSexagesimal(listIn, in);
        if (status == ReadStatus::End) break;
        if (status != ReadStatus::Ok) return reportReadFailure(kProgram, listPath, listIn, status);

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
        if (writeCatalog(out.stream(), record) < 0) break;  // commit() reports it
    }

    if (!out.commit()) return reportFileFailure(kProgram, "write", outPath);
    return 0;
}
