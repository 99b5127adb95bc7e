// quiran_dim: turns a sexagesimal object list into an object list in degrees
// and gives every curved object (letter A) the X midpoint and half X span of
// its curve from the curved-slit Bezier file.
//
//   quiran_dim <sexagesimal list> <curved-slit file> <output list>
#include "curveTable.h"
#include "fieldScanner.h"
#include "objectList.h"
#include "outputFile.h"
#include "sexagesimal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static const char quiranDimIdent[] __attribute__((used)) =
    "@(#) $Id: quiran_dim.cpp,v 1.4 2026/12/14 object-list preparation $";

namespace {

const char* const kProgram = "quiran_dim";

int fail(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
    return 1;
}

int failOpen(const std::string& path, const char* how)
{
    return fail(std::string("cannot ") + how + " " + path + ": " + std::strerror(errno));
}

int failRead(const std::string& path, const FieldScanner& in, ReadStatus status)
{
    return fail(path + " line " + std::to_string(in.line()) + ": " + readStatusText(status));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) return 0;
    const std::string listPath = argv[1], arcPath = argv[2], outPath = argv[3];

    std::string listText, arcText;
    if (!readWholeFile(listPath, listText)) return failOpen(listPath, "read");
    if (!readWholeFile(arcPath, arcText)) return failOpen(arcPath, "read");
    OutputFile out;
    if (!out.open(outPath)) return failOpen(outPath, "create");

    std::vector<arc_cat> curves;
    FieldScanner arcIn(std::move(arcText));
    for (;;) {
        arc_cat curve;
        const ReadStatus status = readArc(arcIn, curve);
        if (status == ReadStatus::End) break;
        if (status != ReadStatus::Ok) return failRead(arcPath, arcIn, status);
        curves.push_back(curve);
    }

    FieldScanner listIn(std::move(listText));
    for (;;) {
        sexagesimal_cat in;
        const ReadStatus status = readSexagesimal(listIn, in);
        if (status == ReadStatus::End) break;
        if (status != ReadStatus::Ok) return failRead(listPath, listIn, status);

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

    if (!out.commit()) return failOpen(outPath, "write");
    return 0;
}
