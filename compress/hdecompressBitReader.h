/* Bit reader of the hcompress decoder: bits most significant first. The
 * bit stream and the signs run to the end of the input, so the reader
 * takes its bytes in blocks (one char_in call per block, not per byte). */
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

    /* The next n bits (n at most 24) as a value, or the reader's negative
     * result when the input ends first. */
    int32_t get(int n);
    /* Drops the bits left of the current byte. */
    void reset() { npending_ = 0; }

private:
    /* The next byte of input, or a negative reader result. */
    int32_t next_byte();

    char_in in_;
    uint32_t pending_ = 0;
    int npending_ = 0;
    int32_t nblock_ = 0, at_ = 0;
    unsigned char block_[4096];
};

/* One 4-bit value coded with the table `code`; 0..15 or the reader's
 * negative result. */
int32_t input_huffman(HcBitReader& r);

#endif
