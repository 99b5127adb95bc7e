/* FITS header cards of the ULDA spectrum decompressor. Each function gives
 * exactly 80 printable characters: a value too long for its field pushes
 * the rest of the card out, a short one is blank-padded, and bytes that
 * are not printable ASCII (a zero character included) become blanks. */
#ifndef QUIRAN_COMPRESS_ULDA_CARDS_H
#define QUIRAN_COMPRESS_ULDA_CARDS_H

#include <string>

/* "%-8.8s= %-30.30s/ %-38.38s" */
std::string ulda_text_card(const char* name, const std::string& value, const char* comment);
/* "%-8.8s= %-10d                    / %-38.38s" */
std::string ulda_int_card(const char* name, long value, const char* comment);
/* "%-8.8s= %-13.10E              / %-38.38s" */
std::string ulda_real_card(const char* name, double value, const char* comment);
/* "%-8.8s= '%-28.28s'/ %-38.38s" */
std::string ulda_quoted_card(const char* name, const std::string& value, const char* comment);
/* "%-8.8s= '%c       '                    / %-38.38s" */
std::string ulda_char_card(const char* name, char value, const char* comment);
/* "COMMENT %-72.72s" */
std::string ulda_comment_card(const std::string& text);
/* "%-80.80s" with "END" */
std::string ulda_end_card();

#endif
