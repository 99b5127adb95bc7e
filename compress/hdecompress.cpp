// Method "HCMP", decompressing side: decode the coefficients, scale them
// up, invert the H-transform and write the image.
#include <cstdlib>
#include <new>

#include "hcompress.h"

// Decodes, scales up, inverts the transform and writes the image. A nonzero hinv result is
// reported as a memory error, and std::bad_alloc thrown anywhere inside is caught and reported the
// same way.
extern "C" int h_uncomp(char_in in, char_out out)
{
    int32_t* a = nullptr;
    int nx = 0, ny = 0, scale = 0;
    int r = 0;
    try {
        r = hc_decode(in, out, &a, &nx, &ny, &scale);
        if (r == 0) {
            undigitize(a, nx, ny, scale);
            if (hinv(a, nx, ny, local_press.smooth, scale) != 0) {
                pr_format_message(PR_E_MEMORY);
                r = PR_E_MEMORY;
            }
        }
        if (r == 0)
            r = h_put_data(out, a, nx, ny, local_press.format);
    } catch (const std::bad_alloc&) {
        pr_format_message(PR_E_MEMORY);
        r = PR_E_MEMORY;
    }
    // a is still null when hc_decode failed, because hc_decode hands over the array only on
    // success.
    free(a);
    // Only negative results count as failures; the verbose message follows success alone.
    if (r < 0)
        return r;
    if (local_press.verbose)
        pr_format_message(PR_I_SMOOTH, int(local_press.smooth), nx, ny, scale, local_press.format);
    return 0;
}
