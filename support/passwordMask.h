// Hiding the passwords of the URLs in a text, for messages and traces.
#ifndef QUIRAN_PASSWORD_MASK_H
#define QUIRAN_PASSWORD_MASK_H

#include <string>

// text with the password of every URL in it written as "***": a URL as
// given, a command line holding URLs, a file name. Every message that
// shows a URL or a command shows it through here.
//
// User information follows a scheme name and ':', or a "//", and the
// slashes after them ("http://user:password@host", also
// "http:user:password@host"). Its password runs from its first ':' to the
// '@' that ends it, so that a password holding ':', '/', '@' or blanks is
// hidden whole. Where a text reads two ways (a blank and "name:" inside a
// password, a user name holding a blank, a URL that starts the text and
// an '@' further on), the reading that hides more is taken. A word with a
// URL of its own keeps its user name shown: one with its own scheme and
// "//" ends the user information of the URLs before it, save one still
// reading "user:password" without its '@'. An '@' in the path of a "//"
// URL ("http://host/a@b") ends no user information.
std::string maskPassword(const std::string& text);

// text[from, to) as the text whole shows it: the passwords are found in
// the whole text, and what of one lies in the range is written "***". For
// a piece cut from a text, such as a path ending at a blank inside a
// password.
std::string maskPassword(const std::string& text, size_t from, size_t to);

#endif
