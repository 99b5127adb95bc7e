// Keyword files: the reader's five entry points, with keys the programs use,
// the empty key (it matches every line) and a key taken from the input's
// first line; how the programs' configuration reads a key and warns of it;
// then the whole image header keyword file of quiran_tromba2paf.
#include "KeywordFile.h"
#include "configKey.h"
#include "fuzzInput.h"
#include "headerKeywords.h"
#include "kardoKey.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

void readAllForms(FILE* in, const char* key)
{
    char value[KARDOKEY_MAX_VALUE + 1];
    kardoKeyString(in, key, value);
    if (std::strlen(value) > KARDOKEY_MAX_VALUE)
        std::abort();
    char small[4];
    kardoKeyStringN(in, key, small, sizeof small);
    if (std::strlen(small) >= sizeof small)
        std::abort();
    kardoKeyStringN(in, key, small, 0);
    int i = 0;
    kardoKeyInt(in, key, &i);
    float f = 0;
    kardoKeyFloat(in, key, &f);
    double d = 0;
    kardoKeyDouble(in, key, &d);
    for (bool integer : {false, true})
        keyWarning(keyReading(in, key, integer), key, "quiran.cfg");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemoryFile file(data, size);
    File in(file.open(), std::fclose);

    const std::string text = fuzzText(data, size);
    const std::string firstLine = text.substr(0, text.find_first_of("\n\"; \t"));
    for (const char* key : {"REFDIM", "DSLIT", "M", "XLEFT1", "", firstLine.c_str()})
        readAllForms(in.get(), key);

    KeywordFile keys(in.release(), "fuzz input");
    const HeaderKeywords header = readHeaderKeywords(keys);
    unsafeHeaderKey(header);
    return 0;
}
