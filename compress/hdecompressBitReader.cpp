/*
 * Supplies HcBitReader's byte and bit input: get asks fill for bits, fill takes whole bytes from
 * next_byte, and next_byte calls refill when the current window is used up. refill first gives
 * back the bytes used, then peeks at the library's reader in place. Once a peek yields nothing, it
 * switches for good to asking in_ for blocks copied into block_. input_huffman turns a prefix code
 * of three to six bits into one 4-bit value.
 */
#include "hdecompressBitReader.h"

void HcBitReader::give_back()
{
    // Only the library's reader is consumed this way; in block mode the bytes already belong to
    // block_.
    if (viewable_ && next_ != taken_)
        press_in_take(in_, static_cast<int32_t>(next_ - taken_));
    taken_ = next_;
}

int32_t HcBitReader::refill()
{
    give_back();
    if (viewable_) {
        const char* data = nullptr;
        int32_t n = press_in_peek(in_, 1, &data);
        if (n < 0)
            return n;
        if (n > 0) {
            next_ = taken_ = reinterpret_cast<const unsigned char*>(data);
            end_ = next_ + n;
            return n;
        }
        // A peek that yields no bytes switches to block reads permanently.
        viewable_ = false;
    }
    int32_t r = in_(reinterpret_cast<char*>(block_), int32_t(sizeof block_));
    if (r < 0)
        return r;
    // A block read of zero bytes is the end of the input.
    if (r == 0)
        return PR_E_EOI;
    next_ = taken_ = block_;
    end_ = block_ + r;
    return r;
}

int32_t HcBitReader::next_byte()
{
    if (next_ == end_) {
        int32_t r = refill();
        if (r < 0)
            return r;
    }
    return *next_++;
}

int32_t HcBitReader::fill(int n)
{
    while (npending_ < n) {
        int32_t byte = next_byte();
        if (byte < 0)
            return byte;
        // Because fill starts only while fewer than n (at most 24) bits wait, at most 31 bits are
        // held; older bits shift out the top once they are spent.
        pending_ = (pending_ << 8) | uint32_t(byte);
        npending_ += 8;
    }
    return 0;
}

int32_t input_huffman(HcBitReader& r)
{
    int32_t c = r.get(3);
    if (c < 0)
        return c;
    if (c < 4)
        return 1 << c;
    int32_t b = r.get(1);
    if (b < 0)
        return b;
    c = 2 * c + b;
    static const int32_t four_bits[5] = {3, 5, 10, 12, 15}; // codes 8..12
    if (c <= 12)
        return four_bits[c - 8];
    if ((b = r.get(1)) < 0)
        return b;
    c = 2 * c + b;
    static const int32_t five_bits[5] = {6, 7, 9, 11, 13}; // codes 26..30
    if (c <= 30)
        return five_bits[c - 26];
    if ((b = r.get(1)) < 0)
        return b;
    c = 2 * c + b;
    // The two six-bit codes are 62 for 0 and 63 for 14.
    return c == 62 ? 0 : 14;
}
