/* Bit reader of the hcompress decoder: bits most significant first. The
 * library's own readers are read in place, so what they hold past the last
 * byte used stays theirs (a seekable input is left right after the
 * stream); a caller's own reader is asked for blocks, not single bytes. */
#ifndef QUIRAN_COMPRESS_HDECOMPRESS_BIT_READER_H
#define QUIRAN_COMPRESS_HDECOMPRESS_BIT_READER_H

#include <cstdint>

#include "press.h"

class HcBitReader {
public:
    explicit HcBitReader(char_in in)
        : in_(in)
    {
    }
    /* Consumes from the library's reader exactly the bytes used. */
    ~HcBitReader() { give_back(); }
    HcBitReader(const HcBitReader&) = delete;
    HcBitReader& operator=(const HcBitReader&) = delete;

    /* The next n bits (n at most 24) as a value, or the reader's negative
     * result when the input ends first. */
    int32_t get(int n)
    {
        if (npending_ < n) {
            int32_t r = fill(n);
            if (r < 0)
                return r;
        }
        npending_ -= n;
        return int32_t((pending_ >> npending_) & ((uint32_t(1) << n) - 1));
    }
    /* Drops the bits left of the current byte. */
    void reset() { npending_ = 0; }

private:
    /* Takes bytes until n bits wait: 0 or a negative reader result. */
    int32_t fill(int n);
    /* The next byte of input, or a negative reader result. */
    int32_t next_byte();
    /* Makes bytes available at next_: their count or a negative result. */
    int32_t refill();
    /* Marks the bytes used so far as consumed from the library's reader. */
    void give_back();

    char_in in_;
    bool viewable_ = true; // false: in_ is the caller's own, asked for blocks
    uint32_t pending_ = 0;
    int npending_ = 0;
    const unsigned char* next_ = nullptr;
    const unsigned char* end_ = nullptr;
    const unsigned char* taken_ = nullptr; // bytes before it are consumed
    unsigned char block_[4096];
};

/* One 4-bit value coded with the table `code`; 0..15 or the reader's
 * negative result. */
int32_t input_huffman(HcBitReader& r);

#endif
