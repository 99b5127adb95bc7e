/*
 * Sorts the 1-based point array in place by X with a heapsort. It first sifts down from the middle
 * to build a max-heap, then repeatedly moves the top into the shrinking tail.
 */
#include "pointSort.h"

#include <cstddef>

void sortPointsByX(std::vector<Point>& p)
{
    const std::size_t np = p.size() - 1;
    std::size_t half = np / 2 + 1;
    std::size_t npTmp = np;
    for (;;) {
        Point held;
        if (half > 1) {
            --half;
            held = p[half];
        } else {
            held = p[npTmp];
            p[npTmp] = p[1];
            // Stops when one unsorted entry remains, placing the last held point at index 1.
            if (--npTmp == 1) {
                p[1] = held;
                return;
            }
        }
        std::size_t iHalf = half, jHalf = 2 * half;
        while (jHalf <= npTmp) {
            if (jHalf < npTmp && p[jHalf + 1].x > p[jHalf].x)
                ++jHalf;
            if (!(p[jHalf].x > held.x))
                break;
            p[iHalf] = p[jHalf];
            iHalf = jHalf;
            jHalf *= 2;
        }
        p[iHalf] = held;
    }
}
