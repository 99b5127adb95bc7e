#include "gapFill.h"

GapFill algorithmN(FILE*, const RecordTable&, int, const RecordTable&, int, const RunParams&,
                   const Gap&)
{
    return GapFill();
}
