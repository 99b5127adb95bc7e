/* ImageCoords: a position in image pixels, with a status (0 valid, 1 after
 * a construction error, reported through error.h). A coordinate of
 * HUGE_VAL is unset.
 */
#ifndef QUIRAN_IMAGECOORDS_H
#define QUIRAN_IMAGECOORDS_H

#include <iosfwd>

class ImageCoords {
public:
    ImageCoords();
    ImageCoords(double x, double y);
    /* Each text read as one number; on failure status 1 after the report
     * "bad image coords: (x, y)", the coordinate not read left unset. */
    ImageCoords(const char* x, const char* y);

    double x() const { return x_; }
    double y() const { return y_; }
    int status() const { return status_; }

    /* True when x or y is HUGE_VAL. */
    bool isNull() const;

    /* Each coordinate with "%g"; the buffers must hold the texts (16 bytes
     * do). */
    void print(char* x, char* y) const;
    void print(std::ostream& os) const;
    void get(double& x, double& y) const;

    /* Euclidean distance in pixels. */
    double dist(const ImageCoords& other) const;
    static double dist(double x0, double y0, double x1, double y1);

    /* The square whose half-diagonal is radius (pixels). Returns 0. */
    int box(double radius, ImageCoords& corner1, ImageCoords& corner2) const;

    /* Mid-point; width, height and radius (half the distance) in pixels.
     * An invalid argument is reported and gives an unset result (status 0),
     * leaving the numbers untouched. */
    static ImageCoords center(const ImageCoords& p1, const ImageCoords& p2, double& radius,
        double& width, double& height);

private:
    double x_;
    double y_;
    int status_;
};

/* "" (two double quotes) when unset, else x, a blank and y in the stream's
 * number format. */
std::ostream& operator<<(std::ostream& os, const ImageCoords& pos);

#endif
