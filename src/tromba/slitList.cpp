/*
 * Builds obstacle lines and holds a slit list's text in a POSIX memory stream. Identifiers are
 * read back from that text by the same parser used for slit lines.
 */
#include "slitList.h"

#include "ProgramFailure.h"
#include "slitLine.h"

#include <cstdlib>
#include <new>

output_cat boxLine(const catalog& reference, int REFDIM)
{
    output_cat line = objectColumns(reference);
    // Doubled in double, then narrowed to float for both extents.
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

SlitListText::SlitListText()
    : stream_(open_memstream(&data_, &size_))
{
    // open_memstream gives null when it cannot set up the buffer.
    if (stream_ == nullptr)
        throw std::bad_alloc();
}

SlitListText::~SlitListText()
{
    std::fclose(stream_);
    // The stream is closed before its buffer is freed, since fclose still writes to data_.
    std::free(data_);
}

std::string SlitListText::text()
{
    // A memory stream fails only for want of memory.
    if (std::fflush(stream_) != 0 || std::ferror(stream_))
        throw std::bad_alloc();
    return std::string(data_, size_);
}

std::unordered_set<int> placedIds(const std::string& text, const std::string& name)
{
    FieldScanner in(text);
    std::unordered_set<int> ids;
    for (;;) {
        output_cat line;
        const ReadStatus status = readSlit(in, line);
        if (status == ReadStatus::End)
            break;
        // Any status other than Ok and End, including a truncated line, stops the run.
        if (status != ReadStatus::Ok)
            throw ProgramFailure(
                1, name + ":" + std::to_string(in.line()) + ": " + readStatusText(status));
        ids.insert(line.id);
    }
    return ids;
}
