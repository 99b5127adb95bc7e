// The selection tools on a catalogue served by a local command: a command
// cut short by a file-size limit is a failed run, not a shorter listing.
#include "programRun.h"
#include "statusTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A command that writes 40,000 rows with the shell's own printf, which
// carries on past failed writes when the file-size signal is ignored.
void writeInputs(const std::string& dir)
{
    writeText(dir + "/rows.sh",
        "printf 'Rows\\nid\\tra\\tdec\\tmag\\n--\\t--\\t---\\t---\\n'\n"
        "i=0\n"
        "while [ $i -lt 40000 ]; do\n"
        "    printf '%d\\t10:00:00\\t-20:30:00\\t12\\n' $i\n"
        "    i=$((i+1))\n"
        "done\n");
    writeText(dir + "/catalog.cfg",
        "serv_type: catalog\nlong_name: Command Field\nshort_name: cmd\n"
        "url: sh rows.sh %ra %dec\n");
    setenv("CATLIB_CONFIG", ("file:" + dir + "/catalog.cfg").c_str(), 1);
    unsetenv("LUMEXA_CONFIG");
}

TEST(SelectionTools, CommandCutShortByAFileSizeLimitFails)
{
    const std::vector<std::string> search{"cmd", "10:00:00", "-20:30:00", "0", "5", "0", "0"};
    const std::string cutShort = "File size limit exceeded\n"
                                 "error executing command: sh rows.sh '00:00:00.000' "
                                 "'+00:00:00.00'\n"
                                 "couldn't get catalog info\n";
    for (const char* program : {"quiran_sel", "quiran_sel2"}) {
        SCOPED_TRACE(program);
        expectStatusTable(programPath(program), writeInputs,
            {
                {"whole output", Fault::None, nullptr, search, 0, ""},
                {"output cut by a file-size limit", Fault::FileSizeLimit, nullptr, search, 1,
                    cutShort, {}, 65536},
            });
    }
}

} // namespace
