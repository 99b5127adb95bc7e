// Method "NONE": copies its input unchanged.
#include "press.h"

namespace {

// Moves blocks of up to 4096 bytes from in to out. The end of the input returns 0, and any other
// negative code from either side is returned as it is.
int copy(char_in in, char_out out)
{
    char block[4096];
    for (;;) {
        int32_t got = in(block, sizeof block);
        if (got == PR_E_EOI)
            return 0;
        if (got < 0)
            return got;
        int32_t put = out(block, got);
        if (put < 0)
            return put;
    }
}

} // namespace

extern "C" {

int none_comp(char_in in, char_out out)
{
    return copy(in, out);
}

int none_uncomp(char_in in, char_out out)
{
    return copy(in, out);
}

} // extern "C"
