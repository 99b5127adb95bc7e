// Local wall-clock time as text, for log stamps and creation times.
#ifndef QUIRAN_LOCAL_TIME_H
#define QUIRAN_LOCAL_TIME_H

#include <string>

// The current local time formatted with strftime's format.
std::string localTimeText(const char* format);

#endif
