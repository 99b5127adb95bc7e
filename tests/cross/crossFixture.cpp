/*
 * Builds minimal FITS files, a header of 80-column cards and optional zero data, each padded to
 * whole 2880-byte blocks, and maps pixels to sky positions by the inverse gnomonic projection of
 * the same layout. format renders printf-style text into a std::string and backs the card value
 * helpers.
 */
#include "crossFixture.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::size_t fitsBlock = 2880;
const double pi = 3.14159265358979323846;

// Keyword in columns 1 to 8, "= " in 9 and 10, value from 11; the card is then padded or cut to 80
// columns.
std::string card(const std::string& key, const std::string& value)
{
    std::string c = key;
    c.resize(8, ' ');
    c += "= ";
    c += value;
    c.resize(80, ' ');
    return c;
}

// Values are right-aligned in 20 columns, so they end at column 30, where fixed-format FITS
// expects them.
std::string logical(bool v)
{
    return format("%20s", v ? "T" : "F");
}

std::string integer(long v)
{
    return format("%20ld", v);
}

// A value such as -5.5555555555556E-05 fills the 20 columns exactly.
std::string real(double v)
{
    return format("%20.13E", v);
}

// Pads to at least eight characters inside the quotes, as FITS asks: 'FK5     '.
std::string text(const std::string& v)
{
    std::string s = "'" + v;
    while (s.size() < 9)
        s += ' ';
    return s + "'";
}

} // namespace

std::string format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    // A first pass with no buffer measures the length; it works on a copy because the pass
    // consumes the argument list.
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(&s[0], s.size(), fmt, ap);
    va_end(ap);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

void writeFits(const std::string& path, const FitsLayout& layout)
{
    std::string header;
    header += card("SIMPLE", logical(true));
    header += card("BITPIX", integer(8));
    header += card("NAXIS", integer(2));
    header += card("NAXIS1", integer(layout.naxis1));
    header += card("NAXIS2", integer(layout.naxis2));
    if (layout.withWcs) {
        header += card("CTYPE1", text("RA---TAN"));
        header += card("CTYPE2", text("DEC--TAN"));
        header += card("CRVAL1", real(layout.crval1));
        header += card("CRVAL2", real(layout.crval2));
        header += card("CRPIX1", real(layout.crpix1));
        header += card("CRPIX2", real(layout.crpix2));
        header += card("CD1_1", real(layout.cd[0]));
        header += card("CD1_2", real(layout.cd[1]));
        header += card("CD2_1", real(layout.cd[2]));
        header += card("CD2_2", real(layout.cd[3]));
        header += card("EQUINOX", real(layout.equinox));
        header += card("RADESYS", text("FK5"));
        for (const auto& extra : layout.extraCards)
            header += card(extra.first, extra.second);
    }
    std::string end = "END";
    end.resize(80, ' ');
    header += end;
    // With the default layout, 18 cards and END make 1520 bytes, padded with blanks to 2880.
    header.resize((header.size() + fitsBlock - 1) / fitsBlock * fitsBlock, ' ');

    std::string data;
    if (layout.withData) {
        const std::size_t bytes = static_cast<std::size_t>(layout.naxis1) * layout.naxis2;
        // The default 200 × 200 image is 40000 bytes, padded to 14 blocks, 40320 bytes.
        data.assign((bytes + fitsBlock - 1) / fitsBlock * fitsBlock, '\0');
    }
    writeText(path, header + data);
}

void tanSky(const FitsLayout& layout, double x, double y, double& ra, double& dec)
{
    const double rad = pi / 180.0;
    const double dx = x - layout.crpix1;
    const double dy = y - layout.crpix2;
    const double xi = (layout.cd[0] * dx + layout.cd[1] * dy) * rad;
    // The CD matrix turns the pixel offset into intermediate angles in degrees, taken here in
    // radians. At the reference pixel xi = eta = 0, so ra = crval1 and dec = atan2(sin d0, cos d0)
    // = crval2.
    const double eta = (layout.cd[2] * dx + layout.cd[3] * dy) * rad;
    const double d0 = layout.crval2 * rad;
    const double denom = std::cos(d0) - eta * std::sin(d0);
    ra = layout.crval1 + std::atan2(xi, denom) / rad;
    dec = std::atan2(std::sin(d0) + eta * std::cos(d0), std::sqrt(xi * xi + denom * denom)) / rad;
    // fmod keeps the sign of its argument, so a negative result is moved up by 360.
    ra = std::fmod(ra, 360.0);
    if (ra < 0.0)
        ra += 360.0;
}
