/*
 * Heapsort over entries 1..nObj of a 1-based table. The first phase builds a max-heap by sifting
 * each parent down. The second repeatedly swaps the top to the end and shrinks the heap.
 */
#include "recordSort.h"

void sort(int nObj, RecordTable& obj, char flag)
{
    if (nObj < 2)
        return;
    auto key = [flag](const catalog& r) { return flag == 'x' ? r.x : r.y; };
    // The first --l gives the last parent. For 5 entries that is 5/2 + 1 - 1 = 2, so 2 and then 1
    // are sifted.
    int l = nObj / 2 + 1;
    int r = nObj;
    for (;;) {
        catalog t;
        if (l > 1) {
            t = obj[--l];
        } else {
            t = obj[r];
            obj[r] = obj[1];
            if (--r == 1) {
                obj[1] = t;
                return;
            }
        }
        int i = l;
        int j = l + l;
        while (j <= r) {
            if (j < r && key(obj[j]) < key(obj[j + 1]))
                ++j;
            if (!(key(t) < key(obj[j])))
                break;
            obj[i] = obj[j];
            i = j;
            j += j;
        }
        obj[i] = t;
    }
}
