// Pixel positions: parsing, printing, distances, boxes and centres.
#include "ImageCoords.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "error.h"

// HUGE_VAL in both coordinates makes isNull true, so a default position prints as "".
ImageCoords::ImageCoords()
    : x_(HUGE_VAL)
    , y_(HUGE_VAL)
    , status_(0)
{
}

ImageCoords::ImageCoords(double x, double y)
    : x_(x)
    , y_(y)
    , status_(0)
{
}

ImageCoords::ImageCoords(const char* x, const char* y)
    : x_(HUGE_VAL)
    , y_(HUGE_VAL)
    , status_(0)
{
    // A null text is read as empty, so sscanf fails and the error is reported rather than a null
    // being passed to sscanf.
    const char* xText = x != nullptr ? x : "";
    const char* yText = y != nullptr ? y : "";
    // The || stops at the first failure, so when x fails y is not read and stays HUGE_VAL.
    if (std::sscanf(xText, "%lf", &x_) != 1 || std::sscanf(yText, "%lf", &y_) != 1)
        status_ = fmt_error("bad image coords: (%s, %s)", xText, yText);
}

bool ImageCoords::isNull() const
{
    return x_ == HUGE_VAL || y_ == HUGE_VAL;
}

void ImageCoords::print(char* x, char* y) const
{
    std::sprintf(x, "%g", x_);
    std::sprintf(y, "%g", y_);
}

void ImageCoords::print(std::ostream& os) const
{
    os << *this;
}

void ImageCoords::get(double& x, double& y) const
{
    x = x_;
    y = y_;
}

double ImageCoords::dist(const ImageCoords& other) const
{
    return dist(x_, y_, other.x_, other.y_);
}

double ImageCoords::dist(double x0, double y0, double x1, double y1)
{
    double dx = x1 - x0, dy = y1 - y0;
    return std::sqrt(dx * dx + dy * dy);
}

int ImageCoords::box(double radius, ImageCoords& corner1, ImageCoords& corner2) const
{
    // d is radius divided by √2, so the corners lie radius away from the centre along the
    // diagonals. For radius 10, d ≈ 7.07 and the square spans x−7.07 to x+7.07.
    double d = std::sqrt(radius * radius * 0.5);
    corner1 = ImageCoords(x_ - d, y_ - d);
    corner2 = ImageCoords(x_ + d, y_ + d);
    return 0;
}

ImageCoords ImageCoords::center(
    const ImageCoords& p1, const ImageCoords& p2, double& radius, double& width, double& height)
{
    if (p1.status() != 0 || p2.status() != 0) {
        error("invalid image position argument", "", 0);
        return ImageCoords();
    }
    // Holding y (or x) fixed gives the side lengths. For p1 (0,0) and p2 (6,8): width 6, height 8,
    // radius 5, centre (3,4).
    width = dist(p1.x_, p1.y_, p2.x_, p1.y_);
    height = dist(p1.x_, p1.y_, p1.x_, p2.y_);
    radius = p1.dist(p2) / 2.0;
    return ImageCoords((p1.x_ + p2.x_) * 0.5, (p1.y_ + p2.y_) * 0.5);
}

std::ostream& operator<<(std::ostream& os, const ImageCoords& pos)
{
    if (pos.isNull())
        return os << "\"\"";
    return os << pos.x() << ' ' << pos.y();
}
