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
    size_t closed; // from here its user information runs on no more
    bool claims; // every '@' up to there is its own
};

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
        UrlStart s{pos, userInfoStart(text, pos), false, npos, npos, true};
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
        const bool userAndPassword = end != npos && text[end] != '@' && nextColon[s.info] < end
            && !isHostAndPort(text, s.info, end);
        s.claims = pos == 0 || s.authority || userAndPassword;
        starts.push_back(s);
    }
    return starts;
}

} // namespace

std::string maskPassword(const std::string& text)
{
    if (text.find('@') == npos)
        return text;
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
    // when its word starts no URL, the nearest before it.
    //
    // Each password as the range of text it takes, which may be empty.
    std::vector<std::pair<size_t, size_t>> hidden;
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
        while (pathless < inWord && starts[pathless].path < word)
            ++pathless;
        const bool urlInWord = inWord < starts.size() && starts[inWord].pos < at;
        size_t owner = npos;
        if (passwordBefore(claimant, at)) {
            owner = claimant;
        } else if (urlInWord) {
            // An '@' in the path of the word's own URL is no one's.
            const UrlStart& own = starts[inWord];
            const bool inPath = own.authority && own.path < at;
            if (passwordBefore(inWord, at))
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
            if (end != starts.begin())
                owner = end - starts.begin() - 1;
        }
        if (owner != npos)
            hidden.emplace_back(nextColon[starts[owner].info] + 1, at);
    }

    // Ranges that overlap or meet are one "***".
    std::sort(hidden.begin(), hidden.end());
    std::string out;
    size_t shown = 0;
    for (size_t i = 0; i < hidden.size();) {
        size_t end = hidden[i].second;
        size_t j = i + 1;
        for (; j < hidden.size() && hidden[j].first <= end; ++j)
            end = std::max(end, hidden[j].second);
        out.append(text, shown, hidden[i].first - shown);
        out += "***";
        shown = end;
        i = j;
    }
    out.append(text, shown, npos);
    return out;
}
