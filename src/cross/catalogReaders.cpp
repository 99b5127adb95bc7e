#include "catalogReaders.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <stdexcept>

#include "CatalogLines.h"
#include "LineTokens.h"
#include "ProgramFailure.h"
#include "wcstoolsApi.h"

namespace {

// Makes room for the line budget in one table; reports a failure with the
// name the table has always had in this message.
template <typename T> bool makeRoom(std::vector<T>& table, int budget, const char* name)
{
    try {
        table.reserve(static_cast<std::size_t>(budget));
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    std::fprintf(stderr, "Could not calloc %lld bytes for %s\n", 8LL * budget, name);
    return false;
}

// Truncates toward zero; false when the value has no int form.
bool truncatedInt(double value, int& result)
{
    if (!std::isfinite(value))
        return false;
    const double t = std::trunc(value);
    if (t < std::numeric_limits<int>::min() || t > std::numeric_limits<int>::max())
        return false;
    result = static_cast<int>(t);
    return true;
}

double parseWithCopy(double (*parser)(const char*), const std::string& token)
{
    // The WCSTools parsers write into their argument.
    std::vector<char> copy(token.begin(), token.end());
    copy.push_back('\0');
    return parser(copy.data());
}

// Right ascension in degrees from token 2 on; t is left on the last token
// it belongs to.
double parseRa(const LineTokens& tok, int& t)
{
    if (tok.kind(2) != TokenKind::integer) {
        t = 2;
        return parseWithCopy(str2ra, tok.get(2));
    }
    double hours = tokenValue(tok.get(2));
    t = 3;
    if (tok.count() >= 3) {
        const TokenKind minutes = tok.kind(3);
        if (minutes == TokenKind::integer) {
            hours += tokenValue(tok.get(3)) / 60.0;
            t = 4;
            if (tok.count() >= 4 && tok.isNumber(4))
                hours += tokenValue(tok.get(4)) / 3600.0;
        } else if (minutes == TokenKind::fraction) {
            hours += tokenValue(tok.get(3)) / 60.0;
        }
    }
    return hours * 15.0;
}

// Declination in degrees from token t; a '-' anywhere in integer degrees
// makes the whole value negative, so "-00 30" is south.
double parseDec(const LineTokens& tok, int t)
{
    const std::string& text = tok.get(t);
    if (tok.kind(t) != TokenKind::integer)
        return parseWithCopy(str2dec, text);
    const bool negative = text.find('-') != std::string::npos;
    double degrees = std::fabs(tokenValue(text));
    if (tok.count() >= t + 1) {
        const TokenKind minutes = tok.kind(t + 1);
        if (minutes == TokenKind::integer) {
            degrees += tokenValue(tok.get(t + 1)) / 60.0;
            if (tok.count() >= t + 2 && tok.isNumber(t + 2))
                degrees += tokenValue(tok.get(t + 2)) / 3600.0;
        } else if (minutes == TokenKind::fraction) {
            degrees += tokenValue(tok.get(t + 1)) / 60.0;
        }
    }
    return negative ? -degrees : degrees;
}

struct AstroLine {
    int num;
    double ra;
    double dec;
    int cross;
};

// An identifier is a number whose int form stands for it: one beyond the
// int range would be merged with another or lost from the output.
ProgramFailure identifierFailure(
    const std::string& file, const CatalogLines& lines, const std::string& token)
{
    return ProgramFailure(1,
        file + " line " + std::to_string(lines.line()) + ": malformed record: identifier " + token
            + " is beyond the int range");
}

// A position must come from digits: WCSTools reads text such as "nan",
// "inf" or a word as 0, a place on the sky nobody gave.
bool hasDigit(const std::string& token)
{
    for (char c : token)
        if (c >= '0' && c <= '9')
            return true;
    return false;
}

// Degrees. A whole-number RA is hours, so RA may pass 360, but not by more
// than a thousand turns: values like 1e300 only scatter the match.
bool skyRa(double ra)
{
    return std::isfinite(ra) && std::fabs(ra) <= 360.0 * 1000;
}
bool skyDec(double dec)
{
    return std::isfinite(dec) && std::fabs(dec) <= 90;
}

ProgramFailure positionFailure(
    const std::string& file, const CatalogLines& lines, const char* what, const std::string& token)
{
    return ProgramFailure(1,
        file + " line " + std::to_string(lines.line()) + ": malformed record: " + what + " " + token
            + " is not a position on the sky");
}

// False for a line that adds no object; throws for an identifier that does
// not fit, and for a line that would add an object whose RA or Dec is no
// position on the sky.
bool parseAstroLine(const std::string& file, const CatalogLines& lines, const std::string& line,
    int crosspos, AstroLine& out)
{
    const LineTokens tok(line);
    if (tok.count() < 3 || !tok.isNumber(1))
        return false;
    if (!truncatedInt(tokenValue(tok.get(1)), out.num))
        throw identifierFailure(file, lines, tok.get(1));
    int t = 2;
    out.ra = parseRa(tok, t);
    ++t;
    if (tok.count() < t)
        return false;
    const int decToken = t;
    out.dec = parseDec(tok, t);
    if (!tok.has(crosspos) || !tok.isNumber(crosspos))
        return false;
    if (!truncatedInt(tokenValue(tok.get(crosspos)), out.cross))
        return false;
    if (!hasDigit(tok.get(2)) || !skyRa(out.ra))
        throw positionFailure(file, lines, "RA", tok.get(2));
    if (!hasDigit(tok.get(decToken)) || !skyDec(out.dec))
        throw positionFailure(file, lines, "Dec", tok.get(decToken));
    return true;
}

} // namespace

int ReadTeluna(const std::string& file, std::vector<double>& sx, std::vector<double>& sy,
    int verbose, bool* readable)
{
    sx.clear();
    sy.clear();
    if (readable)
        *readable = false;
    CatalogLines lines;
    if (!lines.open(file))
        return 0;
    bool room = makeRoom(sx, lines.budget(), "sx");
    room = makeRoom(sy, lines.budget(), "sy") && room;
    if (!room) {
        sx.clear();
        sy.clear();
        return 0;
    }
    if (readable)
        *readable = true;
    std::string line;
    while (lines.next(line)) {
        const LineTokens tok(line);
        if (tok.count() < 2 || !tok.isNumber(1) || !tok.isNumber(2))
            continue;
        const double x = tokenValue(tok.get(1));
        const double y = tokenValue(tok.get(2));
        sx.push_back(x);
        sy.push_back(y);
        if (verbose)
            std::fprintf(stderr, "%8.5f %8.5f\n", x, y);
    }
    lines.reportUnread(file);
    return static_cast<int>(sx.size());
}

int ReadAstro(const std::string& file, std::vector<int>& gnum, std::vector<double>& gra,
    std::vector<double>& gdec, std::vector<int>& gcross, int crosspos, int verbose, bool* readable)
{
    gnum.clear();
    gra.clear();
    gdec.clear();
    gcross.clear();
    if (readable)
        *readable = false;
    CatalogLines lines;
    if (!lines.open(file))
        return 0;
    bool room = makeRoom(gnum, lines.budget(), "ttnum");
    room = makeRoom(gra, lines.budget(), "gra") && room;
    room = makeRoom(gdec, lines.budget(), "gdec") && room;
    room = makeRoom(gcross, lines.budget(), "ttcross") && room;
    if (!room) {
        gnum.clear();
        gra.clear();
        gdec.clear();
        gcross.clear();
        return 0;
    }
    if (readable)
        *readable = true;
    std::string line;
    AstroLine parsed{};
    while (lines.next(line)) {
        if (!parseAstroLine(file, lines, line, crosspos, parsed))
            continue;
        gnum.push_back(parsed.num);
        gra.push_back(parsed.ra);
        gdec.push_back(parsed.dec);
        gcross.push_back(parsed.cross);
        if (verbose)
            std::fprintf(
                stderr, "%d %8.5f %8.5f %d\n", parsed.num, parsed.ra, parsed.dec, parsed.cross);
    }
    lines.reportUnread(file);
    return static_cast<int>(gnum.size());
}
