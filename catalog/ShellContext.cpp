// Quoting state of a shell command text, for inserting literal values.
#include "ShellContext.h"

#include <cstring>

namespace {

// True for blanks, line feeds and the shell's operator characters, after which a new word begins;
// only then does a following '#' start a comment.
bool endsWord(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || std::strchr(";&|()<>", c) != nullptr;
}

} // namespace

// Nothing can be escaped inside single quotes, so each embedded quote becomes '\'' (close, escaped
// quote, reopen); for example, it's becomes 'it'\''s'.
std::string ShellContext::quoted(const std::string& value)
{
    std::string out = "'";
    for (char c : value) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

void ShellContext::plainChar(char c)
{
    // The escaped character is taken as it is and clears any pending '$' and the word start, so \#
    // never opens a comment.
    if (escaped_) {
        escaped_ = false;
        wordStart_ = false;
        prev_ = '\0';
        return;
    }
    // "$(", "${", "$'", '$"', "<<" and backquotes start text whose quoting
    // is not followed here.
    if ((prev_ == '$' && std::strchr("({'\"", c) != nullptr) || (prev_ == '<' && c == '<')
        || c == '`') {
        lost_ = true;
        return;
    }
    // A '#' inside a word, as in a#b, is plain text.
    if (c == '#' && wordStart_) {
        state_ = State::comment;
        return;
    }
    if (c == '\\')
        escaped_ = true;
    else if (c == '\'')
        state_ = State::single;
    else if (c == '"')
        state_ = State::dbl;
    wordStart_ = endsWord(c);
    prev_ = c;
}

void ShellContext::doubleChar(char c)
{
    if (escaped_) {
        escaped_ = false;
        prev_ = '\0';
        return;
    }
    // Inside double quotes, single quotes and $' are plain characters, so only $(, ${ and
    // backquotes stop the tracking.
    if ((prev_ == '$' && (c == '(' || c == '{')) || c == '`') {
        lost_ = true;
        return;
    }
    if (c == '\\')
        escaped_ = true;
    else if (c == '"')
        state_ = State::plain;
    prev_ = c;
}

void ShellContext::literal(char c)
{
    // Once tracking is lost, every later character is ignored and insert refuses all non-empty
    // values.
    if (lost_)
        return;
    switch (state_) {
    case State::plain:
        plainChar(c);
        break;
    case State::single:
        // No escapes exist in single quotes; only a quote ends them, and prev_ is cleared so a '$'
        // before that quote pairs with nothing.
        if (c == '\'') {
            state_ = State::plain;
            prev_ = '\0';
        }
        break;
    case State::dbl:
        doubleChar(c);
        break;
    case State::comment:
        if (c == '\n') {
            state_ = State::plain;
            wordStart_ = true;
            prev_ = c;
        }
        break;
    }
}

bool ShellContext::insert(const std::string& value, std::string& out)
{
    if (value.empty())
        return true;
    if (lost_ || escaped_)
        return false;
    switch (state_) {
    case State::plain:
        // After '$', the quoted value would read as a $'...' quote, whose backslashes the shell
        // interprets.
        if (prev_ == '$')
            return false;
        out += quoted(value);
        break;
    case State::single:
        // Close the quote, add the value, open it again: one word.
        out += '\'' + quoted(value) + '\'';
        break;
    case State::dbl:
        if (prev_ == '$')
            return false;
        out += '"' + quoted(value) + '"';
        break;
    case State::comment:
        // The shell skips it, up to a line end the value must not bring.
        if (value.find('\n') != std::string::npos)
            return false;
        out += value;
        return true;
    }
    // prev_ is cleared so that a later '(' or '<' cannot pair with a character written before the
    // value.
    wordStart_ = false;
    prev_ = '\0';
    return true;
}
