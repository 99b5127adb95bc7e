#ifndef QUIRAN_RECORD_SORT_H
#define QUIRAN_RECORD_SORT_H

#include "trombaTypes.h"

// Sorts entries 1 to nObj of obj in place, ascending by x when flag is 'x'
// and by y otherwise. A heapsort: records with equal keys end in an order fixed
// by the procedure, not by their input order, and every table of the
// optimiser is ordered this way.
void sort(int nObj, RecordTable& obj, char flag);

#endif
