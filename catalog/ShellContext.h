// ShellContext: follows the quoting of a shell command text as it is
// written, so that a value can be inserted into it as literal data that
// stays inside the current word, whatever the command text around it.
//
// Handled places: unquoted text, inside '...', inside "...", and comments.
// After a command or parameter substitution, a backquote, a here-document
// or a $'...' quote the quoting is no longer followed, and no value may be
// inserted from there on; nor right after an escaping backslash or a '$'.
#ifndef QUIRAN_CATALOG_SHELLCONTEXT_H
#define QUIRAN_CATALOG_SHELLCONTEXT_H

#include <string>

class ShellContext {
public:
    // Feeds one character of the command's own text.
    void literal(char c);

    // Appends value to out so that the shell reads it as literal data in
    // the current word (an empty value appends nothing). False, with out
    // unchanged, when the current place cannot hold a value safely.
    bool insert(const std::string& value, std::string& out);

    // The value as one single-quoted shell word.
    static std::string quoted(const std::string& value);

private:
    enum class State { plain, single, dbl, comment };

    void plainChar(char c);
    void doubleChar(char c);

    State state_ = State::plain;
    bool escaped_ = false; // a backslash escapes the next character
    bool lost_ = false; // quoting no longer followed
    bool wordStart_ = true; // the next character begins a word
    char prev_ = '\0'; // previous character of the command text
};

#endif
