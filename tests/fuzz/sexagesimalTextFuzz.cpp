// Sky positions as text: HMS parsing and printing, the stream form,
// equinox names, and WorldCoords from a right ascension, a declination and
// an equinox (the input's first three lines; its first byte sets hflag).
#include "HMS.h"
#include "SkyPosition.h"
#include "error.h"
#include "fuzzInput.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

void quiet(const char*) { }

std::vector<std::string> lines(const std::string& text, size_t count)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (out.size() < count) {
        const size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    while (out.size() < count)
        out.push_back(std::string());
    return out;
}

void checkHms(const char* text, int hflag)
{
    int degrees = 0;
    HMS hms(text, hflag, &degrees);
    const std::string printed = hms.str();
    std::vector<char> buf(printed.size() + 1);
    hms.print(buf.data());
    if (printed != buf.data())
        std::abort();
    hms.show_sign(1);
    hms.str();
}

// Every printed text goes through buffers far larger than any position
// needs; a text that does not fit the 40 bytes promised for a valid
// position is a fault.
void checkPrint(const WorldCoords& pos, const char* equinox)
{
    char ra[4096], dec[4096];
    for (int hms = 0; hms <= 1; ++hms) {
        pos.print(ra, dec, 1950.0, hms);
        pos.print(ra, dec, equinox, hms);
        if (pos.status() == 0 && (std::strlen(ra) >= 40 || std::strlen(dec) >= 40))
            std::abort();
    }
    std::ostringstream os;
    pos.print(os, equinox);
    os << pos;
    double a = 0, d = 0;
    pos.get(a, d, equinox);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_error_handler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int hflag = data[0] & 1;
    const std::string text = fuzzText(data + 1, size - 1);
    const std::vector<std::string> part = lines(text, 3);
    const char* ra = part[0].c_str();
    const char* dec = part[1].c_str();
    const char* equinox = part[2].c_str();

    checkHms(ra, hflag);
    checkHms(dec, 0);
    HMS streamed;
    std::istringstream(text) >> streamed;
    streamed.str();

    double epoch = 0;
    getEquinox(equinox, epoch);

    const WorldCoords byEpoch(ra, dec, 2000.0, hflag);
    if (byEpoch.status() == 0)
        checkPrint(byEpoch, equinox);
    const WorldCoords byName(ra, dec, equinox, hflag);
    if (byName.status() == 0)
        checkPrint(byName, equinox);
    return 0;
}
