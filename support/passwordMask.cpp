// Hiding the passwords of the URLs in a text, for messages and traces.
#include "passwordMask.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "util.h"

namespace {

const size_t npos = std::string::npos;

bool isSchemeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Where the user information of a URL starting at pos begins: after its
// scheme name and ':', or after a "//", and the slashes that follow; npos
// when no URL starts there.
size_t userInfoStart(const std::string& text, size_t pos)
{
    size_t end = pos;
    if (text.compare(pos, 2, "//") == 0) {
        end = pos + 2;
    } else {
        if (!std::isalpha(static_cast<unsigned char>(text[pos]))
            || (pos > 0 && isSchemeChar(text[pos - 1])))
            return npos;
        while (end < text.size() && isSchemeChar(text[end]))
            ++end;
        if (end == text.size() || text[end] != ':')
            return npos;
        ++end;
    }
    while (end < text.size() && text[end] == '/')
        ++end;
    return end;
}

// True when text[from, to) is a host alone or a host, ':' and digits: an
// authority without user information.
bool isHostAndPort(const std::string& text, size_t from, size_t to)
{
    size_t i = from;
    while (i < to && text[i] != ':' && !isBlank(text[i]))
        ++i;
    if (i == from || (i < to && isBlank(text[i])))
        return false;
    if (i == to)
        return true;
    const size_t port = ++i;
    while (i < to && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    return i == to && i > port;
}

// For each position of text, and its end, the first position at or after
// it whose character is(c) takes; npos when none.
template <typename Is> std::vector<size_t> nextWhere(const std::string& text, Is is)
{
    std::vector<size_t> next(text.size() + 1, npos);
    for (size_t i = text.size(); i-- > 0;)
        next[i] = is(text[i]) ? i : next[i + 1];
    return next;
}

struct UrlStart {
    size_t pos; // first character of the URL
    size_t info; // first character of its user information
    bool authority; // "//" stands before its user information
    size_t path; // the '/' that ends a plain authority, or npos
    bool unfinished; // "user:" and no port up to a blank or a '/': its '@' lies further on
    size_t cut; // the blank before a later word with a URL of its own, or npos
    size_t closed; // from here its user information runs on no more
    bool claims; // every '@' up to there is its own
    size_t lead; // the URL whose user information it is read in; itself when none
};

// A scheme name, ':' and "//": a URL that no word before it takes in.
bool startsOwnUrl(const std::string& text, const UrlStart& s)
{
    return s.authority && std::isalpha(static_cast<unsigned char>(text[s.pos]));
}

// A later word that starts a URL of its own ends the user information of
// the URLs before it, save one that reads "user:password" and has found no
// '@' before that word. nextAt gives the first '@' at or after a position.
void findCuts(
    const std::string& text, const std::vector<size_t>& nextAt, std::vector<UrlStart>& starts)
{
    std::vector<size_t> wordStart(text.size(), 0);
    for (size_t i = 1; i < text.size(); ++i)
        wordStart[i] = isBlank(text[i - 1]) ? i : wordStart[i - 1];
    size_t own = 0;
    for (UrlStart& s : starts) {
        while (own < starts.size()
            && !(wordStart[starts[own].pos] > s.pos && startsOwnUrl(text, starts[own])))
            ++own;
        const size_t blank = own < starts.size() ? wordStart[starts[own].pos] - 1 : npos;
        if (blank != npos && (!s.unfinished || nextAt[s.info] < blank))
            s.cut = blank;
        s.closed = std::min(s.closed, s.cut);
    }
}

// Links each URL to the one whose user information it is read in: the
// first of its word from which no URL of its own, and no path begun,
// stands between them ("http://u:pa@ss:wd@h"), or a URL before whose
// user information runs on over it ("http://us er:pa@ss:wd x@h").
void findLeads(const std::string& text, std::vector<UrlStart>& starts)
{
    for (size_t i = 0; i < starts.size(); ++i) {
        UrlStart& s = starts[i];
        s.lead = i;
        if (i == 0 || startsOwnUrl(text, s))
            continue;
        const UrlStart& before = starts[i - 1];
        const UrlStart& lead = starts[before.lead];
        const bool sameWord = std::none_of(text.begin() + static_cast<std::ptrdiff_t>(before.pos),
            text.begin() + static_cast<std::ptrdiff_t>(s.pos), isBlank);
        const bool runsOn = lead.claims && s.pos < lead.closed;
        if ((sameWord || runsOn) && !(lead.path < s.pos))
            s.lead = before.lead;
    }
}

// The URLs of text in order. Their user information starts no earlier
// from one to the next. nextColon gives the first ':' at or after a
// position.
std::vector<UrlStart> urlStarts(const std::string& text, const std::vector<size_t>& nextColon)
{
    const std::vector<size_t> nextSlash = nextWhere(text, [](char c) { return c == '/'; });
    const std::vector<size_t> nextAt = nextWhere(text, [](char c) { return c == '@'; });
    const std::vector<size_t> nextStop
        = nextWhere(text, [](char c) { return isBlank(c) || c == '/' || c == '@'; });
    std::vector<UrlStart> starts;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        UrlStart s{pos, userInfoStart(text, pos), false, npos, false, npos, npos, true, 0};
        if (s.info == npos)
            continue;
        s.authority = s.info >= 2 && text.compare(s.info - 2, 2, "//") == 0;
        // An '@' ends its user information; so does a '/' after a plain
        // authority, the path having begun.
        s.path = nextSlash[s.info];
        if (s.path != npos && !isHostAndPort(text, s.info, s.path))
            s.path = npos;
        // A URL that starts the text is one as given, blanks and all.
        if (pos > 0)
            s.closed = std::min(s.path, nextAt[s.info]);
        // After "//" an authority holds no blank, nor does one that reads
        // "user:" and no port: what follows the blank is user information.
        const size_t end = nextStop[s.info];
        s.unfinished = end != npos && text[end] != '@' && nextColon[s.info] < end
            && !isHostAndPort(text, s.info, end);
        s.claims = pos == 0 || s.authority || s.unfinished;
        starts.push_back(s);
    }
    findCuts(text, nextAt, starts);
    findLeads(text, starts);
    return starts;
}

using Range = std::pair<size_t, size_t>;

// The passwords of text, each as the range of text it takes (which may be
// empty), in order.
std::vector<Range> passwordRanges(const std::string& text)
{
    if (text.find('@') == npos)
        return {};
    const std::vector<size_t> nextColon = nextWhere(text, [](char c) { return c == ':'; });
    const std::vector<UrlStart> starts = urlStarts(text, nextColon);
    // A password ends at the '@' at when the URL's user information has a
    // ':' before it. The URLs after one without have none either.
    const auto passwordBefore = [&](size_t url, size_t at) {
        return url < starts.size() && nextColon[starts[url].info] < at;
    };

    // Each '@' ends the user information of the first of these with a
    // ':' before it: a URL before its word that claims it; the first URL
    // in its word; the earliest URL before the word still open at it; and
    // when its word starts no URL, the nearest before it. No URL before a
    // word that starts a URL of its own reaches past it, and a URL read
    // within another's user information gives the '@' to that one.
    std::vector<Range> hidden;
    size_t word = 0; // first character of the word holding at
    // The first URL starting in that word or after it, and the earliest
    // URLs before the word that claim its '@', that are open at it, and
    // whose path has not begun before it.
    size_t inWord = 0;
    size_t claimant = 0;
    size_t open = 0;
    size_t pathless = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (isBlank(text[at]))
            word = at + 1;
        if (text[at] != '@')
            continue;
        while (inWord < starts.size() && starts[inWord].pos < word)
            ++inWord;
        while (claimant < inWord && !(starts[claimant].claims && starts[claimant].closed >= word))
            ++claimant;
        while (open < inWord && starts[open].closed < word)
            ++open;
        while (pathless < inWord && std::min(starts[pathless].path, starts[pathless].cut) < word)
            ++pathless;
        const bool urlInWord = inWord < starts.size() && starts[inWord].pos < at;
        size_t owner = npos;
        if (claimant < inWord && passwordBefore(claimant, at)) {
            owner = claimant;
        } else if (urlInWord) {
            // An '@' in the path of the word's own URL is no one's.
            const UrlStart& own = starts[inWord];
            const bool inPath = own.authority && own.path < at;
            // A ':' before it in its word may end a user name holding a
            // blank ("ftp:us er:pw@h"): a URL still open then takes the '@'.
            const bool openFirst = nextColon[word] < own.pos && !inPath && passwordBefore(open, at);
            if (passwordBefore(inWord, at) && !openFirst)
                owner = inWord;
            else if (!inPath && passwordBefore(open, at))
                owner = open; // a password holding a blank and "name:"
            else if (!inPath && !own.authority && passwordBefore(pathless, at))
                owner = pathless; // the same, and an '@' before the blank
        } else if (passwordBefore(open, at)) {
            owner = open;
        } else {
            // The nearest URL before the word with a password up to here.
            const auto end = std::partition_point(starts.begin(), starts.begin() + inWord,
                [&](const UrlStart& s) { return nextColon[s.info] < at; });
            if (end != starts.begin() && (end - 1)->cut >= word)
                owner = end - starts.begin() - 1;
        }
        if (owner != npos)
            hidden.emplace_back(nextColon[starts[starts[owner].lead].info] + 1, at);
    }

    std::sort(hidden.begin(), hidden.end());
    return hidden;
}

} // namespace

std::string maskPassword(const std::string& text)
{
    return maskPassword(text, 0, text.size());
}

std::string maskPassword(const std::string& text, size_t from, size_t to)
{
    to = std::min(to, text.size());
    from = std::min(from, to);
    const std::vector<Range> hidden = passwordRanges(text);
    std::string out;
    size_t shown = from;
    for (size_t i = 0; i < hidden.size();) {
        // Ranges that overlap or meet are one "***".
        const size_t first = hidden[i].first;
        size_t end = hidden[i].second;
        for (++i; i < hidden.size() && hidden[i].first <= end; ++i)
            end = std::max(end, hidden[i].second);
        // An empty password shows as "***" too, inside the range.
        if (first >= to || end <= from)
            continue;
        out.append(text, shown, std::max(first, from) - shown);
        out += "***";
        shown = std::min(end, to);
    }
    out.append(text, shown, to - shown);
    return out;
}
