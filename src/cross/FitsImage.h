// The field's FITS image: header text, pixel data and world coordinate
// system, read with WCSTools and released together.
#ifndef QUIRAN_CROSS_FITS_IMAGE_H
#define QUIRAN_CROSS_FITS_IMAGE_H

#include <string>

#include "wcstoolsApi.h"

class FitsImage {
public:
    FitsImage() = default;
    FitsImage(const FitsImage&) = delete;
    FitsImage& operator=(const FitsImage&) = delete;
    ~FitsImage();

    // Reads header and data; false when either cannot be read.
    bool read(const std::string& path);

    // Why the header's world coordinate keywords cannot be handed to
    // WCSTools, or the empty text when they can.
    std::string wcsKeywordFault() const;

    // Sets up the world coordinate system (listing it when verbose); false
    // when the header has none that can convert positions.
    bool setUpWcs(int verbose);

    struct WorldCoor* wcs() const { return wcs_; }
    double secpix() const { return secpix_; } // arcseconds per pixel

    // Writes the current system into the header text and lists it.
    void showWcs(int verbose);

private:
    std::string path_;
    char* header_ = nullptr;
    char* image_ = nullptr;
    struct WorldCoor* wcs_ = nullptr;
    double secpix_ = 0.0;
};

#endif
