// Numbers on the command lines of the selection tools. Both are read as
// decimal numbers, as strtod reads them (anything that is not a number
// reads as 0).
#ifndef QUIRAN_SEL_COMMAND_LINE_H
#define QUIRAN_SEL_COMMAND_LINE_H

// A real number: the search radii.
double realArgument(const char* text);
// A count, truncated toward zero: the row limit and the condition count.
// NaN gives 0, values beyond the int range the nearer end of it.
int countArgument(const char* text);

#endif
