/* The settings a table file's header lines give its catalogue entry:
 * columns, equinox, is_tcs, display hints, copyright and help.
 *
 * A file that changes is read again with the header it has now: a setting
 * whose line is gone goes back to what the entry holds without any header
 * (its configuration's value, or the default). What that is, is remembered
 * process-wide from the first header applied to the entry; an entry changed
 * since by anything else is taken as it then stands.
 */
#ifndef QUIRAN_CATALOG_TABLEHEADER_H
#define QUIRAN_CATALOG_TABLEHEADER_H

#include <iosfwd>

#include "CatalogInfoEntry.h"

/* Applies the keyword lines before the dash line of in to entry, on top of
 * the entry's settings without a header. 0, or 1 after a report when a
 * value is refused; the entry is then left as it was. */
int applyTableHeader(std::istream& in, CatalogInfoEntry* entry);

#endif
