// Method "UCMP": LZW coding in the byte format of Unix compress (.Z), codes
// of 9 to 16 bits in block mode.
#include "press.h"

#include <cstdint>
#include <cstring>

namespace {

const int32_t kMaxBits = 16;
const int32_t kMaxMaxCode = 1 << kMaxBits;
const int32_t kClear = 256;
const int32_t kFirst = 257;
const int32_t kCheckGap = 50000;
const int32_t kStackSize = 1 << 16;
const int32_t kBlock = 65536;

const unsigned char kMagic[2] = {0x1F, 0x9D};
const unsigned char kBlockMode = 0x80;
const unsigned char kBitsMask = 0x1F;

// The coder's dictionary maps (byte << 16) + prefix code to a code. The
// format's coder keeps it in a table of kHashSize slots probed in a fixed
// order, and that table has one quirk that shows in the output: a probe
// stops at a slot that holds key 0, as at an empty one. Key 0 is safe in
// slot 0, its home, which no other probe passes; it leaves its home only
// when another key with home 0 took that slot first.
//
// Until that happens the coder keeps the dictionary in tables that suit
// the cache, all small enough to stay in a core's own cache:
// - `pair`: the codes of two-byte strings (a single-byte prefix), indexed
//   by the two bytes; the most frequent searches, one load each.
// - `dict`: the codes of longer strings, hashed, twice as many slots as
//   codes, probed linearly; `key_of` holds the key of every code, which a
//   search compares. A search mostly ends at its first slot, and the found
//   code goes on to the next search while the key check runs beside it.
// - `seen`: one bit per hash prefix of the keys in dict, so that most
//   strings not in the dictionary need no search at all.
// After key 0 has left its home the coder rebuilds the format's table from
// key_of, in code order as the keys were entered, and works on it until the
// next clear.
// A slot of the format's table.
struct Slot {
    int32_t key; // -1 when empty
    uint32_t code;
};
const int32_t kHashSize = 69001;
const int32_t kDictBits = 17;
const uint32_t kDictSize = 1u << kDictBits;
const int32_t kSeenBits = 20;

// Output bytes gathered into large writes.
struct OutBlock {
    char_out out;
    char bytes[kBlock];
    int32_t len;

    int32_t put(const unsigned char* data, int32_t n)
    {
        if (len + n > kBlock) {
            int32_t result = flush();
            if (result < 0)
                return result;
        }
        memcpy(bytes + len, data, static_cast<size_t>(n));
        len += n;
        return 0;
    }

    // Puts the n bytes that end at data, last one first.
    int32_t put_reversed(const unsigned char* data, int32_t n)
    {
        if (len + n > kBlock) {
            int32_t result = flush();
            if (result < 0)
                return result;
        }
        for (int32_t k = n - 1; k >= 0; k--)
            bytes[len++] = static_cast<char>(data[k]);
        return 0;
    }

    int32_t flush()
    {
        if (len == 0)
            return 0;
        int32_t result = out(bytes, len);
        len = 0;
        return result < 0 ? result : 0;
    }
};

int32_t max_code_of(int32_t bits)
{
    return (1 << bits) - 1;
}

// ---- Coder ----

struct Coder {
    unsigned char group[16 + 2];
    int32_t offset; // bit position in group
    int64_t in_count;
    int64_t bytes_out; // as counted for the ratio test
    int64_t out_count;
    int64_t checkpoint;
    int64_t ratio;
    int32_t free_ent;
    int32_t n_bits;
    int32_t maxcode;
    bool clear_flg;
    bool in_htab; // working on the format's table since key 0 left home
    bool home0_taken; // slot 0 of the format's table holds a key
};

struct Decoder {
    unsigned char group[16 + 2];
    int32_t offset; // bit position in group
    int32_t size; // usable bits in group
    int32_t n_bits;
    int32_t maxbits;
    int32_t maxcode;
    int32_t maxmaxcode;
    int32_t free_ent;
    bool clear_flg;
};

// Everything one conversion works with, coder and decoder alike (one
// conversion runs at a time); reset() starts each call from it.
struct UcmpState {
    uint16_t pair[1 << 16];
    uint16_t dict[kDictSize];
    uint64_t seen[(1u << kSeenBits) / 64];
    Slot htab[kHashSize];
    int32_t key_of[kMaxMaxCode];
    uint16_t prefix_of[kMaxMaxCode];
    unsigned char suffix_of[kMaxMaxCode];
    unsigned char de_stack[kStackSize];
    unsigned char in_block[kBlock];
    OutBlock out_block;
    Coder coder;
    Decoder dec;
};
UcmpState ux;

// Empties the dictionary.
void cl_hash()
{
    memset(ux.pair, 0, sizeof ux.pair);
    memset(ux.dict, 0, sizeof ux.dict);
    memset(ux.seen, 0, sizeof ux.seen);
    ux.coder.in_htab = false;
    ux.coder.home0_taken = false;
}

bool is_pair(int32_t key)
{
    return (key & 0xFF00) == 0;
}

// Index in pair of a key whose prefix is a single byte: byte, prefix.
uint32_t pair_index(int32_t key)
{
    return static_cast<uint32_t>((key >> 8) | (key & 0xFF));
}

// A multiplicative hash: its top bits depend on every bit of the key. The
// top kDictBits name the slot where a search of dict starts, the top
// kSeenBits the bit of seen.
inline uint32_t dict_hash(int32_t key)
{
    return static_cast<uint32_t>(key) * 0x9E3779B1u;
}

inline bool maybe_seen(uint32_t hash)
{
    uint32_t bit = hash >> (32 - kSeenBits);
    return (ux.seen[bit / 64] >> (bit % 64)) & 1u;
}

// The code of a key that is not a pair, or -1.
inline int32_t dict_find(int32_t key)
{
    uint32_t hash = dict_hash(key);
    if (!maybe_seen(hash))
        return -1;
    uint32_t i = hash >> (32 - kDictBits);
    while (ux.dict[i] != 0) {
        if (ux.key_of[ux.dict[i]] == key)
            return ux.dict[i];
        i = (i + 1) & (kDictSize - 1);
    }
    return -1;
}

// Enters a key that is not a pair and not in dict.
void dict_enter(int32_t key, int32_t code)
{
    uint32_t hash = dict_hash(key);
    uint32_t i = hash >> (32 - kDictBits);
    while (ux.dict[i] != 0)
        i = (i + 1) & (kDictSize - 1);
    ux.dict[i] = static_cast<uint16_t>(code);
    uint32_t bit = hash >> (32 - kSeenBits);
    ux.seen[bit / 64] |= uint64_t(1) << (bit % 64);
}

int32_t htab_home(int32_t key)
{
    return ((key >> 16) << 8) ^ (key & 0xFFFF);
}

// The slot of htab that holds key, or where the format's coder would
// enter it (an empty slot, or one holding key 0).
int32_t htab_slot(int32_t key)
{
    int32_t i = htab_home(key);
    if (ux.htab[i].key == key || ux.htab[i].key < 0)
        return i;
    int32_t disp = i == 0 ? 1 : kHashSize - i;
    do {
        i -= disp;
        if (i < 0)
            i += kHashSize;
        if (ux.htab[i].key == key)
            return i;
    } while (ux.htab[i].key > 0);
    return i;
}

// Fills htab with the codes entered since the last clear, in their order.
void rebuild_htab()
{
    memset(ux.htab, 0xFF, sizeof ux.htab);
    for (int32_t code = kFirst; code < ux.coder.free_ent; code++) {
        int32_t key = ux.key_of[code];
        int32_t i = htab_slot(key);
        ux.htab[i].key = key;
        ux.htab[i].code = static_cast<uint32_t>(code);
    }
    ux.coder.in_htab = true;
}

// The code of key, or -1 when the dictionary does not hold it.
inline int32_t find(int32_t key)
{
    if (ux.coder.in_htab) {
        int32_t i = htab_slot(key);
        return ux.htab[i].key == key ? static_cast<int32_t>(ux.htab[i].code) : -1;
    }
    if (is_pair(key)) {
        int32_t code = ux.pair[pair_index(key)];
        return code != 0 ? code : -1;
    }
    return dict_find(key);
}

// Gives a key that find() did not find the next free code.
inline void enter(int32_t key)
{
    Coder& c = ux.coder;
    int32_t code = c.free_ent++;
    if (c.in_htab) {
        int32_t i = htab_slot(key);
        ux.htab[i].key = key;
        ux.htab[i].code = static_cast<uint32_t>(code);
    } else if (is_pair(key)) {
        ux.pair[pair_index(key)] = static_cast<uint16_t>(code);
    } else {
        dict_enter(key, code);
    }
    ux.key_of[code] = key;
    if (c.in_htab || htab_home(key) != 0)
        return;
    if (!c.home0_taken)
        c.home0_taken = true;
    else if (key == 0)
        rebuild_htab();
}

// Places one code in the group, or flushes the group for code -1.
int32_t output(int32_t code)
{
    Coder& c = ux.coder;
    if (code < 0) {
        if (c.offset > 0) {
            int32_t n = (c.offset + 7) / 8;
            c.bytes_out += n;
            c.offset = 0;
            return ux.out_block.put(c.group, n);
        }
        return 0;
    }

    // Bits above the code in its last byte become 0; later bytes of the
    // group keep what earlier groups left there.
    unsigned char* bp = c.group + (c.offset >> 3);
    int32_t shift = c.offset & 7;
    int32_t bits = c.n_bits;
    uint32_t value = static_cast<uint32_t>(code);
    *bp = static_cast<unsigned char>((*bp & ((1u << shift) - 1)) | ((value << shift) & 0xFF));
    bp++;
    bits -= 8 - shift;
    value >>= 8 - shift;
    if (bits >= 8) {
        *bp++ = static_cast<unsigned char>(value);
        value >>= 8;
        bits -= 8;
    }
    if (bits > 0)
        *bp = static_cast<unsigned char>(value);
    c.offset += c.n_bits;

    if (c.offset == c.n_bits * 8) {
        c.bytes_out += c.n_bits;
        c.offset = 0;
        int32_t result = ux.out_block.put(c.group, c.n_bits);
        if (result < 0)
            return result;
    }

    if (c.free_ent > c.maxcode || c.clear_flg) {
        // The reader drops the rest of the group at every width change.
        if (c.offset > 0) {
            c.offset = 0;
            int32_t result = ux.out_block.put(c.group, c.n_bits);
            if (result < 0)
                return result;
        }
        if (c.clear_flg) {
            c.n_bits = 9;
            c.maxcode = max_code_of(9);
            c.clear_flg = false;
        } else {
            c.n_bits++;
            c.maxcode = c.n_bits == kMaxBits ? kMaxMaxCode : max_code_of(c.n_bits);
        }
    }
    return 0;
}

// Clears the dictionary when the compression ratio stopped improving.
int32_t cl_block()
{
    Coder& c = ux.coder;
    c.checkpoint = c.in_count + kCheckGap;
    int64_t r;
    if (c.in_count > 0x7FFFFF) {
        int64_t per = c.bytes_out >> 8;
        r = per == 0 ? 0x7FFFFFFF : c.in_count / per;
    } else {
        r = (c.in_count << 8) / c.bytes_out;
    }
    if (r > c.ratio) {
        c.ratio = r;
        return 0;
    }
    c.ratio = 0;
    cl_hash();
    c.free_ent = kFirst;
    c.clear_flg = true;
    return output(kClear);
}

// Starts a call: the scalars of coder and decoder as a call begins with
// them. The tables are emptied where the method says (the coder's before
// its second byte, the decoder's single-byte codes after the flags).
void reset(char_out out)
{
    ux.out_block.out = out;
    ux.out_block.len = 0;
    Coder& c = ux.coder;
    memset(c.group, 0, sizeof c.group);
    c.offset = 0;
    c.bytes_out = 3;
    c.out_count = 0;
    c.clear_flg = false;
    c.ratio = 0;
    c.in_count = 1;
    c.checkpoint = kCheckGap;
    c.n_bits = 9;
    c.maxcode = max_code_of(9);
    c.free_ent = kFirst;
    Decoder& d = ux.dec;
    memset(d.group, 0, sizeof d.group);
    d.offset = 0;
    d.size = 0;
    d.n_bits = 9;
    d.maxbits = kMaxBits;
    d.maxcode = max_code_of(9);
    d.maxmaxcode = kMaxMaxCode;
    d.free_ent = kFirst;
    d.clear_flg = false;
}

// Codes the n bytes at data that follow the prefix code ent; returns the
// prefix code left at the end, or a negative code when the writer failed.
int32_t code_block(const unsigned char* data, int32_t n, int32_t ent)
{
    Coder& c = ux.coder;
    const int64_t counted = c.in_count;
    for (int32_t pos = 0; pos < n; pos++) {
        int32_t byte = data[pos];
        int32_t key = (byte << 16) + ent;
        int32_t code = find(key);
        if (code >= 0) {
            ent = code;
            continue;
        }
        c.in_count = counted + pos + 1;
        int32_t result = output(ent);
        c.out_count++;
        if (c.free_ent < kMaxMaxCode)
            enter(key);
        else if (c.in_count >= c.checkpoint && result >= 0)
            result = cl_block();
        if (result < 0)
            return result;
        ent = byte;
    }
    c.in_count = counted + n;
    return ent;
}

// The next block of input at *data: its length, or a negative code. The
// library's own readers lend their buffer; any other reader fills in_block.
int32_t next_block(char_in in, const unsigned char** data)
{
    const char* lent;
    int32_t got = press_in_peek(in, kBlock, &lent);
    if (got > 0) {
        press_in_take(in, got);
        *data = reinterpret_cast<const unsigned char*>(lent);
        return got;
    }
    if (got < 0)
        return got;
    *data = ux.in_block;
    got = in(reinterpret_cast<char*>(ux.in_block), kBlock);
    return got == 0 ? PR_E_EOI : got;
}

// ---- Decoder ----

// Next code, or PR_E_EOI at the end of the codes (or a failed read).
int32_t getcode(char_in in, int32_t& failure)
{
    Decoder& d = ux.dec;
    if (d.clear_flg || d.offset >= d.size || d.free_ent > d.maxcode) {
        if (d.free_ent > d.maxcode) {
            d.n_bits++;
            d.maxcode = d.n_bits == d.maxbits ? d.maxmaxcode : max_code_of(d.n_bits);
        }
        if (d.clear_flg) {
            d.n_bits = 9;
            d.maxcode = max_code_of(9);
            d.clear_flg = false;
        }
        // A whole group unless the input ends in it, however the reader
        // splits it: a short group is the end of the codes.
        int32_t got = press_read_full(in, reinterpret_cast<char*>(d.group), d.n_bits);
        d.offset = 0;
        d.size = got > 0 ? got * 8 - (d.n_bits - 1) : 0;
        if (got < 0 && got != PR_E_EOI)
            failure = got;
        // A cut group may hold no whole code: its bits would be padded
        // with bytes of the previous group.
        if (d.size <= 0) {
            d.size = 0;
            return PR_E_EOI;
        }
    }
    const unsigned char* bp = d.group + (d.offset >> 3);
    uint32_t window = bp[0] | (bp[1] << 8) | (static_cast<uint32_t>(bp[2]) << 16);
    int32_t code = static_cast<int32_t>((window >> (d.offset & 7)) & ((1u << d.n_bits) - 1));
    d.offset += d.n_bits;
    return code;
}

int32_t corrupt()
{
    pr_format_message(PR_E_DATA);
    return PR_E_DATA;
}

// Reads the magic and flags bytes and sets up the decoder.
int32_t read_header(char_in in)
{
    unsigned char head[2];
    int32_t got = press_read_full(in, reinterpret_cast<char*>(head), 2);
    if (got < 2 || head[0] != kMagic[0] || head[1] != kMagic[1]) {
        if (got < 0 && got != PR_E_EOI)
            return got;
        pr_format_message(PR_E_MAGIC);
        return PR_E_MAGIC;
    }
    unsigned char flags;
    got = in(reinterpret_cast<char*>(&flags), 1);
    if (got < 0)
        return got;
    Decoder& d = ux.dec;
    d.maxbits = flags & kBitsMask;
    if (d.maxbits > kMaxBits) {
        pr_format_message(PR_E_BITS, kMaxBits);
        return PR_E_BITS;
    }
    d.maxmaxcode = 1 << d.maxbits;
    for (int32_t code = 0; code < 256; code++) {
        ux.prefix_of[code] = 0;
        ux.suffix_of[code] = static_cast<unsigned char>(code);
    }
    d.free_ent = (flags & kBlockMode) ? kFirst : 256;
    return (flags & kBlockMode) ? 1 : 0;
}

int32_t decode(char_in in, bool block_mode)
{
    Decoder& d = ux.dec;
    int32_t failure = 0;
    int32_t code = getcode(in, failure);
    if (code == PR_E_EOI)
        return failure;
    // A first code names a single byte; anything else is not a .Z stream.
    if (code > 255)
        return corrupt();
    int32_t oldcode = code;
    unsigned char finchar = static_cast<unsigned char>(code);
    int32_t result = ux.out_block.put(&finchar, 1);
    if (result < 0)
        return result;

    while ((code = getcode(in, failure)) != PR_E_EOI) {
        if (code == kClear && block_mode) {
            for (int32_t c = 0; c < 256; c++)
                ux.prefix_of[c] = 0;
            d.clear_flg = true;
            d.free_ent = kClear;
            if ((code = getcode(in, failure)) == PR_E_EOI)
                break;
        }
        if (code > d.free_ent)
            return corrupt();
        int32_t incode = code;
        int32_t depth = 0;
        if (code == d.free_ent) {
            ux.de_stack[depth++] = finchar;
            code = oldcode;
        }
        while (code > 255) {
            if (depth == kStackSize)
                return corrupt();
            ux.de_stack[depth++] = ux.suffix_of[code];
            code = ux.prefix_of[code];
        }
        if (depth == kStackSize)
            return corrupt();
        finchar = ux.suffix_of[code];
        ux.de_stack[depth++] = finchar;

        result = ux.out_block.put_reversed(ux.de_stack, depth);
        if (result < 0)
            return result;

        if (d.free_ent < d.maxmaxcode) {
            ux.prefix_of[d.free_ent] = static_cast<uint16_t>(oldcode);
            ux.suffix_of[d.free_ent] = finchar;
            d.free_ent++;
        }
        oldcode = incode;
    }
    return failure;
}

} // namespace

extern "C" {

int ux_comp(char_in in, char_out out)
{
    reset(out);
    int32_t result = out(reinterpret_cast<const char*>(kMagic), 2);
    if (result < 0)
        return result;
    const char flags = static_cast<char>(kBlockMode | kMaxBits);
    result = out(&flags, 1);
    if (result < 0)
        return result;
    const unsigned char* block;
    int32_t got = next_block(in, &block);
    if (got < 0)
        return got;
    cl_hash();
    int32_t ent = code_block(block + 1, got - 1, block[0]);
    for (;;) {
        if (ent < 0)
            return ent;
        got = next_block(in, &block);
        if (got == PR_E_EOI)
            break;
        if (got < 0)
            return got;
        ent = code_block(block, got, ent);
    }
    result = output(ent);
    ux.coder.out_count++;
    if (result >= 0)
        result = output(-1);
    if (result >= 0)
        result = ux.out_block.flush();
    return result < 0 ? result : 0;
}

int ux_uncomp(char_in in, char_out out)
{
    reset(out);
    int32_t mode = read_header(in);
    if (mode < 0)
        return mode;
    int32_t result = decode(in, mode == 1);
    // What was decoded before a failure is still handed on.
    int32_t flushed = ux.out_block.flush();
    if (result < 0)
        return result;
    return flushed < 0 ? flushed : 0;
}

} // extern "C"
