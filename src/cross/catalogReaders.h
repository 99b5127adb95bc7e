// Readers of the two cross-match catalogues.
//
// ReadTeluna: instrument catalogue, pixel X and Y (pixels) in tokens 1 and 2.
// ReadAstro: astronomer's catalogue, identifier, RA and Dec (returned in
// degrees; integer hours / degrees may be followed by minute and second
// tokens, other text goes through WCSTools' sexagesimal parsers) and the
// cross flag in token crosspos.
//
// Both return the number of objects read and fill the tables in reading
// order; 0 (tables empty) when the file cannot be opened or the tables not
// allocated, after the message: readable, when given, tells that case from
// an empty catalogue.  "stdin" reads
// standard input.  Lines that do not parse are skipped.  Lines of a named
// file left unread by the line budget are counted on standard error.
// ReadAstro throws ProgramFailure, naming file and line, for an identifier
// beyond the int range, and for a line that would add an object whose RA or
// Dec is no position on the sky (not from digits, not finite, a Dec beyond
// 90 degrees, an RA beyond a thousand turns).
#ifndef QUIRAN_CROSS_CATALOG_READERS_H
#define QUIRAN_CROSS_CATALOG_READERS_H

#include <string>
#include <vector>

int ReadTeluna(const std::string& file, std::vector<double>& sx, std::vector<double>& sy,
    int verbose, bool* readable = nullptr);

int ReadAstro(const std::string& file, std::vector<int>& gnum, std::vector<double>& gra,
    std::vector<double>& gdec, std::vector<int>& gcross, int crosspos, int verbose,
    bool* readable = nullptr);

#endif
