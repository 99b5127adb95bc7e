#include "slitList.h"

#include "ProgramFailure.h"
#include "slitLine.h"

#include <cerrno>

output_cat boxLine(const catalog& reference, int REFDIM)
{
    output_cat line = objectColumns(reference);
    line.dxslit = line.dyslit = static_cast<float>(2.0 * REFDIM);
    line.f = 'R';
    return line;
}

output_cat curvedLine(const catalog& curved)
{
    output_cat line = objectColumns(curved);
    line.dxslit = line.dyslit = 2 * curved.d;
    line.f = 'A';
    return line;
}

std::unordered_set<int> readPlacedIds(const std::string& path)
{
    std::string text;
    errno = 0;
    if (!readWholeFile(path, text))
        throw ProgramFailure(1, withSystemReason("cannot read back slit list " + path, errno));
    FieldScanner in(std::move(text));
    std::unordered_set<int> ids;
    for (;;) {
        output_cat line;
        const ReadStatus status = readSlit(in, line);
        if (status == ReadStatus::End)
            break;
        if (status != ReadStatus::Ok)
            throw ProgramFailure(
                1, path + ":" + std::to_string(in.line()) + ": " + readStatusText(status));
        ids.insert(line.id);
    }
    return ids;
}
