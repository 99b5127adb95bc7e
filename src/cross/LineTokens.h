// Splits one catalogue line into tokens.
//
// Separators are blank, tab, comma and vertical bar; text between double or
// single quotes is one token (without its quotes).  At most 100 tokens are
// kept.  Token 1 is the first; a number beyond the last token gives the last
// token, a number below 1 gives none.
#ifndef QUIRAN_CROSS_LINE_TOKENS_H
#define QUIRAN_CROSS_LINE_TOKENS_H

#include <string>
#include <vector>

enum class TokenKind { none, integer, fraction };

class LineTokens {
public:
    static constexpr int maxTokens = 100;

    explicit LineTokens(const std::string& line);

    int count() const { return static_cast<int>(tokens_.size()); }

    // Whether token n can be taken (n >= 1 and the line has a token).
    bool has(int n) const { return n >= 1 && !tokens_.empty(); }

    // Token n under the rule above; the empty text when there is none.
    const std::string& get(int n) const;

    // WCSTools' number test of token n: colon text counts as no number.
    TokenKind kind(int n) const;

    bool isNumber(int n) const { return kind(n) != TokenKind::none; }

private:
    std::vector<std::string> tokens_;
};

// Decimal value of a number token (0 when it does not start with a number).
double tokenValue(const std::string& token);

#endif
