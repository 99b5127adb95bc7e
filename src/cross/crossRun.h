// One run of the cross-match: read the image and catalogues, match once,
// iterate fit and clipping, write the three position files.  Returns the
// exit status.
#ifndef QUIRAN_CROSS_CROSS_RUN_H
#define QUIRAN_CROSS_CROSS_RUN_H

#include "crossArgs.h"

int runCross(const CrossArgs& args);

#endif
