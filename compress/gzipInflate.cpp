// DEFLATE decoder: stored, fixed and dynamic Huffman blocks (RFC 1951).
#include "gzipInflate.h"

#include <cstdlib>
#include <cstring>

#include "gzipCrc.h"

namespace {

const int32_t kWindowSize = 32768;
const int kMaxBits = 15;
const int kFastBits = 10;
const int kMaxLitLen = 288;
const int kMaxDist = 32;
const int kEndOfBlock = 256;

// A canonical Huffman code: a lookup of kFastBits bits for short codes and
// counts and sorted symbols for the rest.
struct Huffman {
    uint16_t fast[1 << kFastBits]; // (length << 9) | symbol; 0: not a short code
    uint16_t count[kMaxBits + 1];
    uint16_t symbol[kMaxLitLen];
};

// Everything one decompression works with; inflate_start resets it.
struct GzipState {
    char_in in;
    char_out out;
    // Input of the library's own readers, looked at in place: bytes before
    // `next` are used, those before `taken` are consumed from the reader.
    const unsigned char* next;
    const unsigned char* end;
    const unsigned char* taken;
    bool viewable; // false: `in` is the caller's own, asked a byte per call
    unsigned char pushed[2]; // a magic taken from the caller's own reader
    uint64_t bb; // bit buffer, next bit lowest
    int bk; // bits in bb
    int in_failure; // code of the read that ended the input, 0 while there is more
    unsigned char* window;
    int32_t outcnt;
    uint64_t bytes_out; // bytes handed to char_out
    uint32_t crc; // CRC-32 of the bytes handed to char_out
    Huffman lencode;
    Huffman distcode;
    Huffman lencodes_code;
};
GzipState g;

const uint16_t kLengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43,
    51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29]
    = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385,
    513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9,
    10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t kCodeLengthOrder[19]
    = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

int fail(int code)
{
    pr_format_message(code);
    return code;
}

// Marks the bytes looked at so far as consumed from the reader.
void sync_input()
{
    if (g.next != g.taken)
        press_in_take(g.in, static_cast<int32_t>(g.next - g.taken));
    g.taken = g.next;
}

// Looks at the reader's next bytes, at least `want` of them unless the
// input ends first: their count, a negative code, or 0 when the reader
// must be asked through calls.
int32_t refill(int32_t want = 1)
{
    sync_input();
    if (!g.viewable)
        return 0;
    const char* data = nullptr;
    int32_t n = press_in_peek(g.in, want, &data);
    if (n == 0)
        g.viewable = false;
    if (n <= 0)
        return n;
    g.next = reinterpret_cast<const unsigned char*>(data);
    g.taken = g.next;
    g.end = g.next + n;
    return n;
}

// Up to n input bytes into dst: the count (at least 1) or a negative code.
int32_t take_bytes(unsigned char* dst, int32_t n)
{
    if (g.next == g.end) {
        int32_t available = refill();
        if (available < 0)
            return available;
        if (available == 0)
            return g.in(reinterpret_cast<char*>(dst), n);
    }
    int32_t take = static_cast<int32_t>(g.end - g.next);
    take = take < n ? take : n;
    memcpy(dst, g.next, static_cast<size_t>(take));
    g.next += take;
    return take;
}

// A caller's own reader, asked a byte at a time for the magic: 1 when it
// follows (the bytes are kept for the header), 0 when it does not or the
// input ended, or a negative code.
int ask_for_magic(const unsigned char magic[2])
{
    int n = 0;
    while (n < 2) {
        unsigned char b;
        int32_t got = g.in(reinterpret_cast<char*>(&b), 1);
        // Input that ends in a magic is a member cut short.
        if (got == PR_E_EOI)
            return n == 0 ? 0 : PR_E_EOI;
        if (got < 0)
            return got;
        if (got == 0 || b != magic[n])
            return 0;
        g.pushed[n++] = b;
    }
    g.next = g.pushed;
    g.end = g.pushed + 2;
    g.taken = g.next;
    return 1;
}

inline uint64_t little_endian64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int k = 7; k >= 0; k--)
        v = (v << 8) | p[k];
    return v;
}

// Loads bytes until bb holds `want` bits or the input ends.
inline void fill(int want)
{
    if (g.end - g.next >= 8) {
        // As many whole bytes as fit, in one step.
        int n = (63 - g.bk) >> 3;
        uint64_t v = little_endian64(g.next) & ((uint64_t(1) << (8 * n)) - 1);
        g.bb |= v << g.bk;
        g.bk += 8 * n;
        g.next += n;
        return;
    }
    while (g.bk < want && g.in_failure == 0) {
        int b = get_byte();
        if (b < 0) {
            g.in_failure = b;
            return;
        }
        g.bb |= static_cast<uint64_t>(b) << g.bk;
        g.bk += 8;
    }
}

// The next n bits (n <= 16), or a negative code when the input ended.
inline int bits(int n)
{
    if (g.bk < n) {
        fill(n);
        if (g.bk < n)
            return g.in_failure;
    }
    int v = static_cast<int>(g.bb & ((1u << n) - 1));
    g.bb >>= n;
    g.bk -= n;
    return v;
}

// Drops the bits left of a partly used byte.
void align_to_byte()
{
    g.bb >>= g.bk & 7;
    g.bk -= g.bk & 7;
}

int flush_window()
{
    if (g.outcnt == 0)
        return 0;
    int result = g.out(reinterpret_cast<const char*>(g.window), g.outcnt);
    updcrc(g.window, static_cast<uint32_t>(g.outcnt));
    g.bytes_out += static_cast<uint64_t>(g.outcnt);
    g.outcnt = 0;
    return result < 0 ? result : 0;
}

inline int put_byte(unsigned char b)
{
    g.window[g.outcnt++] = b;
    if (g.outcnt == kWindowSize)
        return flush_window();
    return 0;
}

// Builds code h from n code lengths. 0, PR_E_DATA (over-subscribed) or,
// when `incomplete` is non-zero, that code for an incomplete code.
int build(Huffman& h, const uint8_t* lengths, int n, int incomplete)
{
    memset(h.count, 0, sizeof h.count);
    for (int s = 0; s < n; s++)
        h.count[lengths[s]]++;
    int used = n - h.count[0];
    int left = 1;
    for (int len = 1; len <= kMaxBits; len++) {
        left <<= 1;
        left -= h.count[len];
        if (left < 0)
            return fail(PR_E_DATA);
    }
    // A single one-bit code is incomplete by nature.
    bool single = used == 1 && h.count[1] == 1;
    if (left > 0 && incomplete != 0 && !single)
        return fail(incomplete);

    uint16_t offs[kMaxBits + 2];
    offs[1] = 0;
    for (int len = 1; len < kMaxBits; len++)
        offs[len + 1] = static_cast<uint16_t>(offs[len] + h.count[len]);
    for (int s = 0; s < n; s++)
        if (lengths[s] != 0)
            h.symbol[offs[lengths[s]]++] = static_cast<uint16_t>(s);

    memset(h.fast, 0, sizeof h.fast);
    uint32_t code = 0;
    int index = 0;
    for (int len = 1; len <= kFastBits; len++) {
        for (int k = 0; k < h.count[len]; k++, index++, code++) {
            uint32_t reversed = 0;
            for (int b = 0; b < len; b++)
                reversed |= ((code >> b) & 1u) << (len - 1 - b);
            uint16_t entry = static_cast<uint16_t>((len << 9) | h.symbol[index]);
            for (uint32_t slot = reversed; slot < (1u << kFastBits); slot += 1u << len)
                h.fast[slot] = entry;
        }
        code <<= 1;
    }
    return 0;
}

// Decodes codes longer than kFastBits (or undefined ones) bit by bit.
int decode_slow(const Huffman& h)
{
    int code = 0;
    int first = 0;
    int index = 0;
    for (int len = 1; len <= kMaxBits; len++) {
        if (len > g.bk)
            return g.in_failure != 0 ? g.in_failure : fail(PR_E_DATA);
        code |= static_cast<int>((g.bb >> (len - 1)) & 1u);
        int count = h.count[len];
        if (code - count < first) {
            g.bb >>= len;
            g.bk -= len;
            return h.symbol[index + (code - first)];
        }
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    return fail(PR_E_DATA);
}

inline int decode(const Huffman& h)
{
    if (g.bk < kMaxBits)
        fill(kMaxBits);
    uint16_t entry = h.fast[g.bb & ((1u << kFastBits) - 1)];
    int len = entry >> 9;
    if (len != 0 && len <= g.bk) {
        g.bb >>= len;
        g.bk -= len;
        return entry & 0x1FF;
    }
    return decode_slow(h);
}

int copy_match(int length, uint32_t dist)
{
    if (dist > g.bytes_out + static_cast<uint64_t>(g.outcnt))
        return fail(PR_E_DATA);
    int32_t from = (g.outcnt - static_cast<int32_t>(dist)) & (kWindowSize - 1);
    while (length > 0) {
        int32_t run = length;
        run = run < kWindowSize - g.outcnt ? run : kWindowSize - g.outcnt;
        run = run < kWindowSize - from ? run : kWindowSize - from;
        if (static_cast<uint32_t>(run) <= dist) {
            memmove(g.window + g.outcnt, g.window + from, static_cast<size_t>(run));
            g.outcnt += run;
        } else {
            // The source ends where the copy starts, so the bytes repeat
            // with period dist: copy from the start of the source a stretch
            // that doubles each time, whole periods until the last.
            int32_t done = 0;
            while (done < run) {
                int32_t stretch = static_cast<int32_t>(dist) + done;
                stretch = stretch < run - done ? stretch : run - done;
                memcpy(g.window + g.outcnt + done, g.window + from, static_cast<size_t>(stretch));
                done += stretch;
            }
            g.outcnt += run;
        }
        from = (from + run) & (kWindowSize - 1);
        length -= run;
        if (g.outcnt == kWindowSize) {
            int result = flush_window();
            if (result < 0)
                return result;
        }
    }
    return 0;
}

// Literal, length and distance codes until the end of the block.
int inflate_codes(const Huffman& lens, const Huffman& dists)
{
    for (;;) {
        int sym = decode(lens);
        if (sym < 0)
            return sym;
        if (sym < 256) {
            int result = put_byte(static_cast<unsigned char>(sym));
            if (result < 0)
                return result;
            continue;
        }
        if (sym == kEndOfBlock)
            return 0;
        sym -= 257;
        if (sym >= 29)
            return fail(PR_E_DATA);
        int extra = bits(kLengthExtra[sym]);
        if (extra < 0)
            return extra;
        int length = kLengthBase[sym] + extra;
        int dsym = decode(dists);
        if (dsym < 0)
            return dsym;
        if (dsym >= 30)
            return fail(PR_E_DATA);
        int dextra = bits(kDistExtra[dsym]);
        if (dextra < 0)
            return dextra;
        int result = copy_match(length, kDistBase[dsym] + static_cast<uint32_t>(dextra));
        if (result < 0)
            return result;
    }
}

int inflate_stored()
{
    // The length fields start at the next byte boundary.
    align_to_byte();
    int len = bits(16);
    if (len < 0)
        return len;
    int nlen = bits(16);
    if (nlen < 0)
        return nlen;
    if (len != (~nlen & 0xFFFF))
        return fail(PR_E_DATA);
    // Whole bytes read ahead come first, then exactly what is left.
    while (len > 0 && g.bk >= 8) {
        int result = put_byte(static_cast<unsigned char>(bits(8)));
        if (result < 0)
            return result;
        len--;
    }
    while (len > 0) {
        int32_t room = kWindowSize - g.outcnt;
        int32_t got = take_bytes(g.window + g.outcnt, len < room ? len : room);
        if (got < 0)
            return got;
        g.outcnt += got;
        len -= got;
        if (g.outcnt == kWindowSize) {
            int result = flush_window();
            if (result < 0)
                return result;
        }
    }
    return 0;
}

int inflate_fixed()
{
    static bool built = false;
    static Huffman fixed_lens;
    static Huffman fixed_dists;
    if (!built) {
        uint8_t lengths[kMaxLitLen];
        int s = 0;
        for (; s < 144; s++)
            lengths[s] = 8;
        for (; s < 256; s++)
            lengths[s] = 9;
        for (; s < 280; s++)
            lengths[s] = 7;
        for (; s < kMaxLitLen; s++)
            lengths[s] = 8;
        build(fixed_lens, lengths, kMaxLitLen, 0);
        // 30 codes of 5 bits: incomplete, and accepted as such.
        for (s = 0; s < 30; s++)
            lengths[s] = 5;
        build(fixed_dists, lengths, 30, 0);
        built = true;
    }
    return inflate_codes(fixed_lens, fixed_dists);
}

int inflate_dynamic()
{
    int nlen = bits(5);
    if (nlen < 0)
        return nlen;
    int ndist = bits(5);
    if (ndist < 0)
        return ndist;
    int ncode = bits(4);
    if (ncode < 0)
        return ncode;
    nlen += 257;
    ndist += 1;
    ncode += 4;
    if (nlen > 286 || ndist > 30)
        return fail(PR_E_DATA);

    uint8_t lengths[kMaxLitLen + kMaxDist];
    memset(lengths, 0, 19);
    for (int k = 0; k < ncode; k++) {
        int len = bits(3);
        if (len < 0)
            return len;
        lengths[kCodeLengthOrder[k]] = static_cast<uint8_t>(len);
    }
    int result = build(g.lencodes_code, lengths, 19, PR_E_INC_LIT);
    if (result < 0)
        return result;

    int index = 0;
    while (index < nlen + ndist) {
        int sym = decode(g.lencodes_code);
        if (sym < 0)
            return sym;
        if (sym < 16) {
            lengths[index++] = static_cast<uint8_t>(sym);
            continue;
        }
        int len = 0;
        int repeat;
        if (sym == 16) {
            if (index == 0)
                return fail(PR_E_DATA);
            len = lengths[index - 1];
            repeat = bits(2);
            if (repeat < 0)
                return repeat;
            repeat += 3;
        } else if (sym == 17) {
            repeat = bits(3);
            if (repeat < 0)
                return repeat;
            repeat += 3;
        } else {
            repeat = bits(7);
            if (repeat < 0)
                return repeat;
            repeat += 11;
        }
        if (index + repeat > nlen + ndist)
            return fail(PR_E_DATA);
        while (repeat-- > 0)
            lengths[index++] = static_cast<uint8_t>(len);
    }

    result = build(g.lencode, lengths, nlen, PR_E_INC_LIT);
    if (result < 0)
        return result;
    // One distance code of zero bits: the block holds literals only.
    bool no_distances = true;
    for (int k = 0; k < ndist; k++)
        no_distances = no_distances && lengths[nlen + k] == 0;
    result = build(g.distcode, lengths + nlen, ndist, no_distances ? 0 : PR_E_INC_LIT);
    if (result < 0)
        return result;
    return inflate_codes(g.lencode, g.distcode);
}

} // namespace

uint32_t updcrc(const unsigned char* buf, uint32_t n)
{
    if (buf == nullptr)
        g.crc = 0;
    else
        g.crc = crc32Extend(g.crc, buf, n);
    return g.crc;
}

int inflate_start(char_in in, char_out out)
{
    g.in = in;
    g.out = out;
    g.next = nullptr;
    g.end = nullptr;
    g.taken = nullptr;
    g.viewable = true;
    inflate_next_member();
    g.window = static_cast<unsigned char*>(malloc(kWindowSize));
    if (g.window == nullptr)
        return fail(PR_E_MEMORY);
    return 0;
}

void inflate_end()
{
    sync_input();
    free(g.window);
    g.window = nullptr;
}

int get_byte()
{
    if (g.next == g.end) {
        int32_t available = refill();
        if (available < 0)
            return available;
        if (available == 0) {
            unsigned char b;
            int32_t got = g.in(reinterpret_cast<char*>(&b), 1);
            return got < 0 ? got : b;
        }
    }
    return *g.next++;
}

int gzip_inflate()
{
    for (;;) {
        int last = bits(1);
        if (last < 0)
            return last;
        int type = bits(2);
        if (type < 0)
            return type;
        int result;
        if (type == 0) {
            result = inflate_stored();
        } else if (type == 1) {
            result = inflate_fixed();
        } else if (type == 2) {
            result = inflate_dynamic();
        } else {
            pr_format_message(PR_E_BLOCK, type);
            result = PR_E_BLOCK;
        }
        if (result < 0)
            return result;
        if (last)
            return flush_window();
    }
}

int inflate_next_is_member()
{
    static const unsigned char kMagic[2] = {0x1F, 0x8B};
    // The trailer has used every byte of the bit buffer, so the next input
    // byte follows it.
    if (g.end - g.next < 2) {
        int32_t available = refill(2);
        if (available < 0)
            return available == PR_E_EOI ? 0 : available;
        if (available == 0)
            return ask_for_magic(kMagic);
        // Input that ends in a magic is a member cut short.
        if (available == 1)
            return *g.next == kMagic[0] ? PR_E_EOI : 0;
    }
    return g.end - g.next >= 2 && memcmp(g.next, kMagic, 2) == 0;
}

void inflate_next_member()
{
    g.bb = 0;
    g.bk = 0;
    g.in_failure = 0;
    g.outcnt = 0;
    g.bytes_out = 0;
    g.crc = 0;
}

int inflate_next_byte()
{
    // Bits left of a partly used byte belong to the DEFLATE data.
    align_to_byte();
    if (g.bk >= 8)
        return bits(8);
    if (g.in_failure != 0)
        return g.in_failure;
    return get_byte();
}

uint32_t inflate_crc()
{
    return g.crc;
}

uint32_t inflate_length()
{
    return static_cast<uint32_t>(g.bytes_out + static_cast<uint64_t>(g.outcnt));
}
