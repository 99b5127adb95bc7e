// Statuses of the selection tools under injected faults: brace groups that
// cannot be written are a failure, reported once.
#include "programRun.h"
#include "statusTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A table of two rows, named by a configuration of its own (so that no
// default configuration source is tried).
void writeInputs(const std::string& dir)
{
    writeText(dir + "/field.tab",
        "Two rows\nid\tra\tdec\tmag\n--\t--\t---\t---\n"
        "1\t10:00:00\t-20:30:00\t12\n2\t10:00:01\t-20:30:00\t13\n");
    writeText(dir + "/catalog.cfg",
        "serv_type: local\nlong_name: Local Field\nshort_name: field\nurl: field.tab\n");
    setenv("CATLIB_CONFIG", ("file:" + dir + "/catalog.cfg").c_str(), 1);
    unsetenv("LUMEXA_CONFIG");
}

TEST(SelectionTools, StatusTable)
{
    const std::vector<std::string> search{"field", "10:00:00", "-20:30:00", "0", "5", "0", "0"};
    expectStatusTable(programPath("quiran_sel"), writeInputs,
        {
            {"search", Fault::None, nullptr, search, 0, ""},
            {"search, standard output full", Fault::StandardOutputFull, nullptr, search, 1,
                "quiran_sel: cannot write standard output: No space left on device\n"},
        });
    expectStatusTable(programPath("quiran_sel2"), writeInputs,
        {
            {"listing", Fault::None, nullptr, search, 0, ""},
            {"listing, standard output full", Fault::StandardOutputFull, nullptr, search, 1,
                "quiran_sel2: cannot write standard output: No space left on device\n"},
        });
}

} // namespace
