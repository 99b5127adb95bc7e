// Method "HCMP", compressing side: read the image, H-transform it, scale
// the coefficients down and code them.
#include <cstdlib>
#include <new>

#include "hcompress.h"

namespace {

int out_of_memory()
{
    pr_format_message(PR_E_MEMORY);
    return PR_E_MEMORY;
}

} // namespace

extern "C" int h_comp(char_in in, char_out out)
{
    int32_t* a = nullptr;
    int nx = 0, ny = 0;
    int r = 0;
    try {
        r = hc_get_data(in, out, &a, &nx, &ny);
        if (r == 0 && htrans(a, nx, ny) != 0)
            r = out_of_memory();
        if (r == 0) {
            digitize(a, nx, ny, local_press.scale);
            r = hc_encode(out, a, nx, ny, local_press.scale);
        }
    } catch (const std::bad_alloc&) {
        r = out_of_memory();
    }
    free(a);
    return r < 0 ? r : 0;
}
