/* CRC-32 of RFC 1952 (reflected polynomial 0xEDB88320), eight bytes per
 * step through eight tables.
 */
#ifndef QUIRAN_COMPRESS_GZIP_CRC_H
#define QUIRAN_COMPRESS_GZIP_CRC_H

#include <cstddef>
#include <cstdint>

/* The CRC of the bytes before buf (0 for none), extended by n bytes. */
uint32_t crc32Extend(uint32_t crc, const unsigned char* buf, size_t n);

#endif
