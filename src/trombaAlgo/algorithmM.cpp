#include "gapFill.h"

GapFill algorithmM(FILE*, const RecordTable&, int, const RecordTable&, int, const RunParams&,
                   const Gap&)
{
    return GapFill();
}
