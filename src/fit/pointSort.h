// Heapsort of outline points by X (pixels), each Y moving with its X.
#ifndef QUIRAN_POINT_SORT_H
#define QUIRAN_POINT_SORT_H

#include <vector>

struct Point {
    float x = 0, y = 0; // pixels
};

// Sorts entries 1 to points.size() - 1 ascending by x; entry 0 is unused.
// Needs at least two points. Points with equal x end in the order the
// heapsort leaves them, which the fitted end points depend on.
void sortPointsByX(std::vector<Point>& points);

#endif
