// Constants and byte-level helpers shared by the hcompress encoder and decoder.
#include "hcompress.h"

const unsigned char code_magic[2] = {0xDD, 0x99};

//                         0     1  2  3  4  5  6     7     8  9     10  11    12  13    14    15
const int code[16] = {0x3e, 0, 1, 8, 2, 9, 0x1a, 0x1b, 3, 0x1c, 10, 0x1d, 11, 0x1e, 0x3f, 12};
const int ncode[16] = {6, 3, 3, 4, 3, 4, 5, 5, 3, 5, 4, 5, 4, 5, 6, 4};

int hc_log2_ceil(int64_t n)
{
    int k = 0;
    // The k < 62 bound keeps the shift inside int64_t; for n = 5 the loop stops at k = 3, since 8
    // >= 5.
    while (k < 62 && (int64_t(1) << k) < n)
        k++;
    return k;
}

size_t hc_image_count(int64_t nx, int64_t ny)
{
    if (nx < 1 || ny < 1 || nx > UINT32_MAX || ny > UINT32_MAX)
        return 0;
    uint64_t count = uint64_t(nx) * uint64_t(ny);
    // The element count times 4 bytes must stay within 2^32 - 1 and within size_t; 32768 by 32768
    // gives 2^30 values, exactly 2^32 bytes, so the result is 0.
    if (count > (UINT32_MAX / sizeof(int32_t)) || count > SIZE_MAX / sizeof(int32_t))
        return 0;
    return size_t(count);
}

int32_t write_int(char_out out, const int32_t* value)
{
    uint32_t v = uint32_t(*value);
    char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return out(bytes, 4);
}

int32_t read_int(char_in in, int32_t* value)
{
    unsigned char bytes[4];
    int32_t got = press_read_full(in, reinterpret_cast<char*>(bytes), 4);
    if (got < 0)
        return got;
    if (got < 4)
        return PR_E_EOI;
    *value = int32_t(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8
        | uint32_t(bytes[3]));
    return 0;
}

void swap_bytes(char* buf, int n)
{
    for (int i = 0; i + 1 < n; i += 2) {
        char c = buf[i];
        buf[i] = buf[i + 1];
        buf[i + 1] = c;
    }
}

int test_swap()
{
    const uint16_t probe = 1;
    // Reads the lowest-addressed byte of the value 1, which is 1 only when the host stores the
    // least significant byte first.
    return *reinterpret_cast<const unsigned char*>(&probe) == 1;
}
