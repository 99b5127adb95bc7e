// quiran_sel: the objects of a catalogue around a sky position that pass
// column range conditions, as brace groups on one line of standard output.
//
//   quiran_sel <catalogue> <RA h:m:s> <Dec d:m:s> <r1> <r2> <rows> <n>
//              <n column names> <n lower bounds> <n upper bounds>
//
// The catalogue is a name of the catalogue configuration or the path of a
// tab table; the radii go to the search unchanged (arcminutes for local
// tables); rows 0 means no limit; n is 0 to 20.
#include "CatalogHandle.h"
#include "SearchResult.h"
#include "braceGroup.h"
#include "catalogFailure.h"
#include "commandLine.h"
#include "searchCentre.h"
#include "selection.h"
#include "standardOutput.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hugeBlock.h"

namespace {

const int kMaxConditions = 20;

// Arguments 1 to 7 and three per condition; more are ignored.
void checkArguments(int argc, char** argv)
{
    const int given = argc - 1;
    if (given < 7)
        throw ProgramFailure(1,
            "too few arguments: " + std::to_string(given)
                + " given, at least 7 needed (catalogue, RA, Dec, r1, r2, rows, "
                  "condition count)");
    if (countArgument(argv[6]) < 0)
        throw ProgramFailure(1, std::string("row count must be 0 or more: ") + argv[6]);
    const int ncols = countArgument(argv[7]);
    if (ncols < 0 || ncols > kMaxConditions)
        throw ProgramFailure(
            1, "condition count must be 0 to " + std::to_string(kMaxConditions) + ": " + argv[7]);
    if (given < 7 + 3 * ncols)
        throw ProgramFailure(1,
            "too few arguments: " + std::to_string(given) + " given, "
                + std::to_string(7 + 3 * ncols) + " needed for " + std::to_string(ncols)
                + (ncols == 1 ? " condition" : " conditions")
                + " (a column, a lower and an upper bound each)");
}

// "{" field 0, the position (or fields 1 and 2 when it cannot be read),
// fields 3 onwards "} ". False when a field cannot be read.
bool appendRow(std::string& out, AcResult result, int i, int numCols)
{
    out += '{';
    if (!appendField(out, result, i, 0))
        return false;
    WC pos;
    if (acrGetWC(result, i, &pos) == 0) {
        appendSexagesimal(out, pos.ra, kRaPositiveSign);
        appendSexagesimal(out, pos.dec, kDecPositiveSign);
    } else if (!appendField(out, result, i, 1) || !appendField(out, result, i, 2)) {
        return false;
    }
    for (int j = 3; j < numCols; ++j)
        if (!appendField(out, result, i, j))
            return false;
    out += "} ";
    return true;
}

// The output, held until every row has been read, in blocks that are never
// copied as more is added. The blocks are huge pages where the system has
// them: the output of a large table costs a few page faults, not thousands.
class HeldOutput {
public:
    void add(const std::string& text)
    {
        if (blocks_.empty() || blocks_.back().room() < text.size())
            blocks_.emplace_back(text.size());
        blocks_.back().add(text);
    }

    void write() const
    {
        for (const Block& block : blocks_)
            writeStandardOutput(block.data(), block.size());
    }

private:
    static constexpr size_t kBlockSize = size_t(2) << 20;

    class Block {
    public:
        // Room for least bytes, and for a huge page at least.
        explicit Block(size_t least)
            : memory_(std::max(least, kBlockSize))
            , size_(0)
        {
        }

        size_t room() const { return memory_.size() - size_; }
        const char* data() const { return memory_.data(); }
        size_t size() const { return size_; }

        void add(const std::string& text)
        {
            std::memcpy(memory_.data() + size_, text.data(), text.size());
            size_ += text.size();
        }

    private:
        HugeBlock memory_;
        size_t size_;
    };

    std::vector<Block> blocks_;
};

} // namespace

int quiran_sel(int argc, char** argv)
{
    checkArguments(argc, argv);
    CatalogHandle cat(argv[1]);
    const char* pos_ra = argv[2];
    const char* pos_dec = argv[3];
    const double r1 = realArgument(argv[4]);
    const double r2 = realArgument(argv[5]);
    const int nrows = countArgument(argv[6]);
    const int ncols = countArgument(argv[7]);
    char** searchCols = argv + 8;
    char** minVals = searchCols + ncols;
    char** maxVals = minVals + ncols;

    const float pos_ra_deg = raTextToDegrees(pos_ra);
    const float pos_dec_deg = decTextToDegrees(pos_dec);

    int numCols = 0;
    char** colNames = nullptr;
    cat.describe(numCols, colNames);
    const int qrx = acColIndex(cat.get(), "QRX");

    int numFound = -1;
    SearchResult result;
    if (acCircularSearch(cat.get(), numCols, colNames, pos_ra_deg, pos_dec_deg, r1, r2, 0, 0, nrows,
            nullptr, &numFound, result.place())
        != 0)
        throw reportedFailure();

    // Written only once every row has been read: no half output.
    HeldOutput out;
    std::string row;
    const Selection filter(ncols, searchCols, minVals, maxVals, qrx);
    for (int i = 0; i < numFound; ++i) {
        const int verdict = filter.test(result.get(), i);
        if (verdict == kUnreadableRow)
            throw reportedFailure();
        if (verdict != kKeepRow)
            continue;
        row.clear();
        if (!appendRow(row, result.get(), i, numCols))
            throw reportedFailure();
        out.add(row);
    }
    out.write();
    return 0;
}

int main(int argc, char** argv)
{
    return programMain("quiran_sel", quiran_sel, argc, argv, selectionToolReport("quiran_sel"));
}
