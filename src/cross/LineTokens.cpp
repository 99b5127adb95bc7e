/*
 * Splits a line into tokens on separator characters, keeping quoted text as one token. Tokens are
 * looked up by 1-based number, and numbers past the end give the last token. kind() maps WCSTools'
 * isnum() results onto TokenKind.
 */
#include "LineTokens.h"

#include <cstdlib>

#include "wcstoolsApi.h"

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == '|';
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

} // namespace

LineTokens::LineTokens(const std::string& line)
{
    std::string::size_type i = 0;
    const std::string::size_type n = line.size();
    while (i < n && count() < maxTokens) {
        if (isSeparator(line[i])) {
            ++i;
            continue;
        }
        if (isQuote(line[i])) {
            const char quote = line[i];
            const std::string::size_type end = line.find(quote, i + 1);
            // An unclosed quote runs to the end of the line: a "b c gives the tokens a and b c.
            const std::string::size_type stop = end == std::string::npos ? n : end;
            tokens_.push_back(line.substr(i + 1, stop - i - 1));
            // Scanning resumes just past the closing quote, so "ab"cd gives ab and cd, and a pair
            // of empty quotes gives an empty token.
            i = stop == n ? n : stop + 1;
            continue;
        }
        std::string::size_type j = i;
        while (j < n && !isSeparator(line[j]))
            ++j;
        tokens_.push_back(line.substr(i, j - i));
        i = j;
    }
}

const std::string& LineTokens::get(int n) const
{
    static const std::string empty;
    if (!has(n))
        return empty;
    if (n > count())
        return tokens_.back();
    return tokens_[static_cast<std::size_t>(n - 1)];
}

TokenKind LineTokens::kind(int n) const
{
    if (!has(n))
        return TokenKind::none;
    switch (isnum(get(n).c_str())) {
    case 1:
        return TokenKind::integer;
    case 2:
        return TokenKind::fraction;
    default:
        return TokenKind::none;
    }
}

double tokenValue(const std::string& token)
{
    return std::strtod(token.c_str(), nullptr);
}
