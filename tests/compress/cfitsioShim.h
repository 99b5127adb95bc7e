// cfitsio's hcompress (fits_hcompress, fits_hdecompress) as an independent
// oracle, with its streams rewritten to and from this library's layout:
// cfitsio takes the image sides in the other order and keeps the sum in 8
// bytes instead of 4.
#ifndef QUIRAN_TESTS_COMPRESS_CFITSIO_SHIM_H
#define QUIRAN_TESTS_COMPRESS_CFITSIO_SHIM_H

#include <string>

#include "hcompressTestKit.h"

// cfitsio's stream of the image at scale, in our layout. False with the
// reason in *why when cfitsio fails or its sum does not fit 4 bytes.
bool cfitsioCompress(const Image& image, int scale, std::string* stream, std::string* why);

// Our stream (without FITS header) decoded by cfitsio, values clamped to
// 16 bits as our decoder writes them.
bool cfitsioDecompress(const std::string& stream, int smooth, Image* image, std::string* why);

#endif
