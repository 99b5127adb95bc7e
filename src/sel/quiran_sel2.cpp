// quiran_sel2: up to the given number of rows of a catalogue, with all of
// its columns, as brace groups on one line of standard output.
//
//   quiran_sel2 <catalogue> <RA> <Dec> <r1> <r2> <rows> [...]
//
// It takes quiran_sel's command line and uses only the catalogue (a name of
// the catalogue configuration or the path of a tab table) and the row limit
// (0: every row); the other arguments are ignored.
#include "CatalogHandle.h"
#include "SearchResult.h"
#include "braceGroup.h"
#include "catalogFailure.h"
#include "commandLine.h"
#include "standardOutput.h"

#include <string>

int quiran_sel2(int argc, char** argv)
{
    const int given = argc - 1;
    if (given < 6)
        throw ProgramFailure(1,
            "too few arguments: " + std::to_string(given)
                + " given, at least 6 needed (catalogue, RA, Dec, r1, r2, rows)");
    const int nrows = countArgument(argv[6]);
    if (nrows < 0)
        throw ProgramFailure(1, std::string("row count must be 0 or more: ") + argv[6]);
    CatalogHandle cat(argv[1]);

    int numCols = 0;
    char** colNames = nullptr;
    cat.describe(numCols, colNames);

    int numFound = -1;
    SearchResult result;
    if (acCatalogSearch(cat.get(), numCols, colNames, 0, nullptr, nullptr, nullptr, nrows, nullptr,
            &numFound, result.place())
        != 0)
        throw reportedFailure();

    // Written only once every row has been read: no half output.
    std::string out;
    for (int i = 0; i < numFound; ++i) {
        out += '{';
        for (int j = 0; j < numCols; ++j)
            if (!appendField(out, result.get(), i, j))
                throw reportedFailure();
        out += "} ";
    }
    writeStandardOutput(out.data(), out.size());
    return 0;
}

int main(int argc, char** argv)
{
    return programMain("quiran_sel2", quiran_sel2, argc, argv, selectionToolReport("quiran_sel2"));
}
