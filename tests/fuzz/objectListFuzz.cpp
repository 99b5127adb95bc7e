// Object lists: the record reader as quiran_FoV drives it, written back in
// the list's own format, and the optimiser's reader that files the records
// into its tables and sorts them.
#include "fuzzInput.h"
#include "objectList.h"
#include "objectTables.h"
#include <stdexcept>

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* sink = std::fopen("/dev/null", "w");
    FieldScanner in(fuzzText(data, size));
    for (;;) {
        catalog record;
        if (readCatalog(in, record) != ReadStatus::Ok)
            break;
        writeCatalog(sink, record);
    }
    in.line();
    std::fclose(sink);

    const MemoryFile file(data, size);
    try {
        ObjectTables tables = readObjectList(file.path());
        sortTables(tables);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
