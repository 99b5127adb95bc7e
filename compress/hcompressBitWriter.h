/* Bit writer of the hcompress encoder: bits most significant first, bytes
 * handed to char_out in blocks. The first failure of char_out is kept and
 * later output is dropped. */
#ifndef QUIRAN_COMPRESS_HCOMPRESS_BIT_WRITER_H
#define QUIRAN_COMPRESS_HCOMPRESS_BIT_WRITER_H

#include <cstddef>
#include <cstdint>

#include "press.h"

class HcBitWriter {
public:
    explicit HcBitWriter(char_out out)
        : out_(out)
    {
    }
    ~HcBitWriter() = default;
    HcBitWriter(const HcBitWriter&) = delete;
    HcBitWriter& operator=(const HcBitWriter&) = delete;

    /* Appends the low n bits of value (n at most 24). */
    void put(int n, uint32_t value);
    /* Pads a partial byte with 0 bits (counted as written). */
    void done();
    /* Appends whole bytes; only after done(). */
    void put_bytes(const unsigned char* bytes, size_t n);
    /* Hands waiting bytes to char_out; 0 or the first failure. */
    int flush();

    int64_t bit_count() const { return bit_count_; }
    int status() const { return status_; }

private:
    void put_byte(unsigned char byte);

    char_out out_;
    uint32_t pending_ = 0; // waiting bits, the oldest highest
    int npending_ = 0;
    int64_t bit_count_ = 0;
    int status_ = 0;
    int nblock_ = 0;
    char block_[4096];
};

#endif
