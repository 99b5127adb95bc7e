/* A C caller of the catalogue function interface: builds as C and links
 * only when the functions have plain, unmangled names. */
#include <stddef.h>

#include "astroCatalog.h"

/* Rows within 5 arcminutes of (187.5, -30) in the table file, or -1. */
int cInterfaceRowsAround(const char* table)
{
    AcHandle h = acOpen(table);
    AcResult r = NULL;
    int numFound = -1;
    WC pos;
    if (h == NULL)
        return -1;
    if (acCircularSearch(h, 0, NULL, 187.5, -30.0, 0, 5, 0, 0, 0, NULL, &numFound, &r) == 0) {
        if (acrGetWC(r, 0, &pos) != 0 || pos.ra.hours != 12)
            numFound = -1;
        acrDelete(r);
    }
    acClose(h);
    return numFound;
}
