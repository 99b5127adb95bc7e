/* Bit reader of the hcompress decoder: bits most significant first, one
 * byte per char_in call, so nothing past the stream is consumed. */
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
    char_in in_;
    uint32_t pending_ = 0;
    int npending_ = 0;
};

/* One 4-bit value coded with the table `code`; 0..15 or the reader's
 * negative result. */
int32_t input_huffman(HcBitReader& r);

#endif
