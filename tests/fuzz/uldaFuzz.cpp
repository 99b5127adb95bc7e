// Packed low-dispersion spectra: any input decodes to a FITS file or fails
// with a code.
#include "compressFuzz.h"
#include "fuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string out;
    if (decodeAll(data, size, "ULDA", out) && out.size() % 2880 != 0)
        std::abort();
    return 0;
}
