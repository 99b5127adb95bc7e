/*
 * Packs bits most significant first: put keeps fewer than 8 waiting bits, each full byte goes into
 * block_, and flush hands block_ to char_out unless an earlier failure is kept.
 */
#include "hcompressBitWriter.h"

void HcBitWriter::put(int n, uint32_t value)
{
    pending_ = (pending_ << n) | (value & ((uint32_t(1) << n) - 1));
    npending_ += n;
    bit_count_ += n;
    while (npending_ >= 8) {
        npending_ -= 8;
        put_byte(static_cast<unsigned char>(pending_ >> npending_));
    }
    // Drops the bits already written, so pending_ holds at most 7 and the next put of up to 24
    // bits still fits in 32.
    pending_ &= (uint32_t(1) << npending_) - 1;
}

void HcBitWriter::done()
{
    if (npending_ > 0)
        put(8 - npending_, 0);
}

void HcBitWriter::put_bytes(const unsigned char* bytes, size_t n)
{
    for (size_t k = 0; k < n; k++)
        put_byte(bytes[k]);
}

void HcBitWriter::put_byte(unsigned char byte)
{
    block_[nblock_++] = static_cast<char>(byte);
    if (nblock_ == int(sizeof block_))
        flush();
}

int HcBitWriter::flush()
{
    if (nblock_ > 0 && status_ == 0) {
        int32_t r = out_(block_, nblock_);
        if (r < 0)
            status_ = r;
    }
    nblock_ = 0;
    return status_;
}
