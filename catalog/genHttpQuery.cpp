// URL template expansion: %-tokens of a catalogue's URL template replaced
// by the values of a query.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CatalogAccess.h"
#include "ShellContext.h"
#include "error.h"

namespace {

enum class Kind { http, file, command };

// Decided by the template's own text, never by the values put into it.
Kind kindOf(const char* urlTemplate)
{
    // The prefix test is exact and case-sensitive, so a template beginning "https:" or "HTTP:"
    // matches neither test and is expanded as a command.
    if (std::strncmp(urlTemplate, "http:", 5) == 0)
        return Kind::http;
    if (std::strncmp(urlTemplate, "file:", 5) == 0)
        return Kind::file;
    return Kind::command;
}

// General notation, 6 significant digits.
std::string number(double v)
{
    char buf[64];
    // For example, 12.3456789 is written "12.3457" and 0.0000001 is written "1e-07".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Entries are joined by commas, and a null entry adds only its comma. With n 3 and {"ra", "dec",
// null}, the result is "ra,dec,". A null array gives the empty text.
std::string joined(int n, char** texts)
{
    std::string out;
    for (int i = 0; i < n && texts != nullptr; ++i) {
        if (i > 0)
            out += ',';
        out += texts[i] != nullptr ? texts[i] : "";
    }
    return out;
}

const char* textAt(char** texts, int i)
{
    // The caller keeps i below the array's length; only a null array or a null entry is guarded
    // here.
    return texts != nullptr && texts[i] != nullptr ? texts[i] : "";
}

// "col=min" or "col=min,max" per condition, joined by '&'. An absent bound
// counts as the empty text.
std::string conditions(const AstroQuery& q)
{
    std::string out;
    // For example, col "mag" with min "10" and max "12" gives "mag=10,12". With max "10" or max
    // empty, it gives "mag=10". With min empty and max "3", it gives "mag=,3".
    for (int i = 0; i < q.numSearchCols(); ++i) {
        const char* min = textAt(q.minValues(), i);
        const char* max = textAt(q.maxValues(), i);
        if (i > 0)
            out += '&';
        out += textAt(q.searchCols(), i);
        out += '=';
        out += min;
        if (*max != '\0' && std::strcmp(min, max) != 0) {
            out += ',';
            out += max;
        }
    }
    return out;
}

// The expansion being built. Values reach it through value(), which keeps
// them from changing what the URL or command does.
class Expansion {
public:
    Expansion(Kind kind, const char* catName)
        : kind_(kind)
        , catName_(catName)
    {
    }

    void literal(const char* text, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            // Each character also gets a false flag in fromValue_, which stays one flag per
            // character of out_. Command templates feed shell_ as well, so it knows the quoting
            // state where a value lands.
            out_ += text[i];
            fromValue_.push_back(false);
            if (kind_ == Kind::command)
                shell_.literal(text[i]);
        }
    }

    // 0, or 1 after a report when the value cannot be placed.
    int value(const std::string& v)
    {
        switch (kind_) {
        case Kind::http:
            if (v.find_first_of("\r\n") != std::string::npos)
                return error("query value with a line end refused for the URL of ", catName_);
            break;
        case Kind::file:
            if (v.find('/') != std::string::npos)
                return error("query value with a '/' refused for the file URL of ", catName_);
            break;
        case Kind::command: {
            std::string placed;
            // ShellContext decides the text that goes into placed. A false return refuses the
            // value instead of writing it bare.
            if (!shell_.insert(v, placed))
                return error("query value cannot be placed safely in the command of ", catName_);
            out_ += placed;
            // Every character just added is flagged as coming from a value, for checkPath.
            fromValue_.resize(out_.size(), true);
            return 0;
        }
        }
        out_ += v;
        fromValue_.resize(out_.size(), true);
        return 0;
    }

    // 0 unless a file path component ".." was made with a value's help.
    int checkPath() const
    {
        if (kind_ != Kind::file)
            return 0;
        // Components are taken between '/' characters after the five-character "file:". A ".." is
        // refused only if a value supplied one of its characters. For example, template
        // "file:/d/.%id" with id "." gives "file:/d/..", whose last component holds a value
        // character. A ".." typed into the template itself passes.
        size_t start = 5;
        // Using <= examines the empty component after a trailing '/'. The loop ends when start
        // passes the end by one.
        while (start <= out_.size()) {
            size_t end = out_.find('/', start);
            if (end == std::string::npos)
                end = out_.size();
            bool valued = false;
            for (size_t i = start; i < end; ++i)
                valued = valued || fromValue_[i];
            if (valued && out_.compare(start, end - start, "..") == 0)
                return error(
                    "query value refused: it leaves the folder of the file URL of ", catName_);
            start = end + 1;
        }
        return 0;
    }

    const std::string& text() const { return out_; }

private:
    Kind kind_;
    const char* catName_;
    std::string out_;
    std::vector<bool> fromValue_;
    ShellContext shell_;
};

enum class Token {
    percent,
    id,
    ra,
    dec,
    x,
    y,
    r1,
    r2,
    m1,
    m2,
    n,
    w,
    h,
    cols,
    sortorder,
    sort,
    cond,
    mimeType
};

struct TokenName {
    const char* name;
    Token token;
};

// Tested in this order; the first name that begins the text wins.
const TokenName tokens[] = {{"%", Token::percent}, {"id", Token::id}, {"ra", Token::ra},
    {"dec", Token::dec}, {"x", Token::x}, {"y", Token::y}, {"r1", Token::r1}, {"r2", Token::r2},
    {"m1", Token::m1}, {"m2", Token::m2}, {"n", Token::n}, {"w", Token::w}, {"h", Token::h},
    {"cols", Token::cols}, {"sortorder", Token::sortorder}, {"sort", Token::sort},
    {"cond", Token::cond}, {"mime-type", Token::mimeType}};

// Counts how often the template used the id, world and image position tokens. genHttpQuery checks
// that a query's id or position was actually sent.
struct Counts {
    int id = 0;
    int world = 0;
    int image = 0;
};

// The text a value token writes for q.
std::string tokenValue(Token t, const AstroQuery& q)
{
    const WorldOrImageCoords& pos = q.pos();
    // Both radii are written, or neither is. For example, r1 0 and r2 5 gives "0" and "5", while
    // both zero gives two empty texts. The magnitude and size pairs work the same way.
    bool radii = q.radius1() != 0.0 || q.radius2() != 0.0;
    bool mags = q.mag1() != 0.0 || q.mag2() != 0.0;
    bool size = q.width() != 0.0 || q.height() != 0.0;
    switch (t) {
    case Token::id:
        return q.id() != nullptr ? q.id() : "";
    case Token::ra:
        return pos.wc().ra().str();
    case Token::dec: {
        HMS dec = pos.wc().dec();
        // show_sign is set on the local copy, so the query's own coordinates stay unchanged.
        dec.show_sign(1);
        return dec.str();
    }
    case Token::x:
        return number(pos.ic().x());
    case Token::y:
        return number(pos.ic().y());
    case Token::r1:
        return radii ? number(q.radius1()) : "";
    case Token::r2:
        return radii ? number(q.radius2()) : "";
    case Token::m1:
        return mags ? number(q.mag1()) : "";
    case Token::m2:
        return mags ? number(q.mag2()) : "";
    case Token::n:
        // The sum is taken in long long so a maxRows of INT_MAX cannot overflow. For example, 100
        // gives "101", and 0 or less gives the empty text.
        return q.maxRows() > 0 ? std::to_string(static_cast<long long>(q.maxRows()) + 1) : "";
    case Token::w:
        return size ? number(q.width()) : "";
    case Token::h:
        return size ? number(q.height()) : "";
    case Token::cols:
        return joined(q.numCols(), q.colNames());
    case Token::sort:
        return joined(q.numSortCols(), q.sortCols());
    case Token::cond:
        return conditions(q);
    // percent, sortorder and mimeType are written by expandToken and never reach here.
    default:
        return "";
    }
}

// Fixed texts of the tokens are written like the template's own text.
void literal(Expansion& out, const char* text)
{
    out.literal(text, std::strlen(text));
}

// Writes one token at t (just after its '%'); the characters used, or -1
// after a report.
int expandToken(const char* t, const AstroQuery& q, Expansion& out, Counts& counts)
{
    // The first name that matches wins, so "sortorder" must be listed before "sort". For example,
    // "%xyz" matches "x" and uses 1 character, leaving "yz" as literal text.
    for (const TokenName& tn : tokens) {
        size_t len = std::strlen(tn.name);
        if (std::strncmp(t, tn.name, len) != 0)
            continue;
        switch (tn.token) {
        case Token::percent:
            out.literal("%", 1);
            break;
        case Token::sortorder:
            literal(out, q.sortOrder() < 0 ? "decreasing" : "increasing");
            break;
        case Token::mimeType:
            literal(out, "application/x-fits");
            break;
        default:
            if (out.value(tokenValue(tn.token, q)) != 0)
                return -1;
            break;
        }
        // A token is counted even when its value text is empty.
        if (tn.token == Token::id)
            counts.id++;
        else if (tn.token == Token::ra || tn.token == Token::dec)
            counts.world++;
        else if (tn.token == Token::x || tn.token == Token::y)
            counts.image++;
        return static_cast<int>(len);
    }
    // The caller then moves past the '%' alone, so "%q" writes "q".
    return 0; // no token: the '%' alone is dropped
}

} // namespace

int AstroCatalog::genHttpQuery(char* buf, int bufsize, const AstroQuery& q, const char* urlTemplate)
{
    // A bad position returns 1 with no report from here.
    if (q.pos().status() != 0)
        return 1;
    const char* catName = entry_->longName() != nullptr ? entry_->longName() : "";
    if (buf == nullptr || bufsize < 1 || urlTemplate == nullptr)
        return error("invalid arguments for the URL of ", catName, 22);

    // The magnitude default of the GSC family, kept on the caller's query.
    const char* shortName = entry_->shortName();
    // A "gsc" entry with both magnitudes zero gets 0 to 15 written into the caller's query. The
    // change lasts after the call and makes %m1 and %m2 non-empty.
    if (shortName != nullptr && std::strncmp(shortName, "gsc", 3) == 0 && q.mag1() == 0.0
        && q.mag2() == 0.0)
        const_cast<AstroQuery&>(q).mag(0.0, 15.0);

    Expansion out(kindOf(urlTemplate), catName);
    Counts counts;
    const char* t = urlTemplate;
    // Each pass copies the text up to the next '%', then expands the token after it.
    while (*t != '\0') {
        const char* pct = std::strchr(t, '%');
        size_t plain = pct != nullptr ? static_cast<size_t>(pct - t) : std::strlen(t);
        out.literal(t, plain);
        t += plain;
        // No '%' is left, so the template is done.
        if (*t != '%')
            break;
        int used = expandToken(t + 1, q, out, counts);
        if (used < 0) {
            // A refused value leaves buf empty, never a partial URL.
            buf[0] = '\0';
            return 1;
        }
        t += 1 + used;
    }

    // Never cut: a cut request would ask something else.
    const std::string& text = out.text();
    // For example, bufsize 10 with a 12-character expansion copies 9 characters, terminates them,
    // and then reports the length.
    size_t keep = text.size() < static_cast<size_t>(bufsize) ? text.size() : bufsize - 1;
    std::memcpy(buf, text.data(), keep);
    buf[keep] = '\0';
    if (text.size() >= static_cast<size_t>(bufsize))
        return fmt_error("query URL for %s is longer than %d characters", catName, bufsize - 1);
    // The path check runs after the copy, so buf holds the expansion even when it is refused here.
    if (out.checkPath() != 0)
        return 1;

    // An id or a position in the query that the template never sent is reported, rather than
    // fetching an unfiltered reply.
    if (q.id() != nullptr && *q.id() != '\0' && counts.id == 0)
        return fmt_error("%s does not suppport search by id", catName);
    if (!q.pos().isNull()) {
        if (q.pos().isWcs() && counts.world == 0)
            return fmt_error("%s does not suppport search by World Coordinates", catName);
        if (!q.pos().isWcs() && counts.image == 0)
            return fmt_error("%s does not suppport search by image coordinates", catName);
    }
    return 0;
}
