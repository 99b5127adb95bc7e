/*
 * Wraps the WCSTools calls for one FITS file. read() loads the header and pixels, setUpWcs()
 * builds the world coordinate system from that header, and showWcs() writes the system back into
 * the header text and lists it. The destructor frees the system, pixel and header buffers
 * together.
 */
#include "FitsImage.h"

#include "wcsKeywords.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

std::vector<char> writableCopy(const std::string& text)
{
    // The path goes to WCSTools as a NUL-terminated char buffer of its own, not as the string's
    // storage.
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return copy;
}

} // namespace

FitsImage::~FitsImage()
{
    if (wcs_)
        wcsfree(wcs_);
    std::free(image_);
    std::free(header_);
}

bool FitsImage::read(const std::string& path)
{
    path_ = path;
    std::vector<char> name = writableCopy(path);
    int lhead = 0;
    int nbhead = 0;
    header_ = fitsrhead(name.data(), &lhead, &nbhead);
    if (!header_)
        return false;
    image_ = fitsrimage(name.data(), nbhead, header_);
    return image_ != nullptr;
}

std::string FitsImage::wcsKeywordFault() const
{
    return header_ ? implausibleWcsKeyword(header_) : std::string();
}

bool FitsImage::setUpWcs(int verbose)
{
    std::vector<char> name = writableCopy(path_);
    double cra = 0.0, cdec = 0.0, dra = 0.0, ddec = 0.0;
    int imw = 0, imh = 0;
    int refsys = 0;
    double refeq = 0.0;
    wcs_ = GetFITSWCS(name.data(), header_, verbose, &cra, &cdec, &dra, &ddec, &secpix_, &imw, &imh,
        &refsys, &refeq);
    // The system is refused when none is returned, nowcs() reports it unusable, or the scale is
    // not finite and positive. A NaN scale fails !(secpix_ > 0.0).
    if (!wcs_ || nowcs(wcs_) || !std::isfinite(secpix_) || !(secpix_ > 0.0))
        return false;
    PrintWCS(header_, verbose);
    return true;
}

void FitsImage::showWcs(int verbose)
{
    SetFITSWCS(header_, wcs_);
    PrintWCS(header_, verbose);
}
