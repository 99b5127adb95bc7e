// How a text that holds '@' is read: which URL each '@' ends the user
// information of, and what stays shown.
#include "passwordMask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PasswordMask, EachAtEndsTheUserInformationOfOneReading)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        // Nothing to hide.
        {"", ""},
        {"a@b", "a@b"},
        {"x:@h", "x:@h"},
        {"http://user@h/x", "http://user@h/x"},
        {"sh http://h/a@b x:y", "sh http://h/a@b x:y"},
        {"sh http://h:8080/q x:y@z", "sh http://h:8080/q x:y@z"},
        {"git clone a:b git@h:x/y", "git clone a:b git@h:x/y"},
        // An empty password is hidden all the same.
        {"http://u:@h/x", "http://u:***@h/x"},
        {"sh http://u:@h/x", "sh http://u:***@h/x"},
        // A URL that starts the text runs to its last '@'.
        {"http://h:80/a b x:y@z", "http://h:***@z"},
        {"http://user:Tr0ub@dor:horse staple@host/x", "http://user:***@host/x"},
        // A word with its own scheme and "//" starts a URL of its own: no
        // URL before it reaches past it, its user name stays shown.
        {"ftp://a:P1@h1 ftp://b@h2", "ftp://a:***@h1 ftp://b@h2"},
        {"http://h:80/a b http://x:y@z", "http://h:80/a b http://x:***@z"},
        {"sh get.sh file:///t.tab http://alice:pw@host/y",
            "sh get.sh file:///t.tab http://alice:***@host/y"},
        {"sh get.sh file:///t.tab 'http://alice:pw@host/y'",
            "sh get.sh file:///t.tab 'http://alice:***@host/y'"},
        {"file:///a file://localhost/b http://u:pw@h",
            "file:///a file://localhost/b http://u:***@h"},
        {"sh file:///a http://u@h/x ftp://v:pw@k", "sh file:///a http://u@h/x ftp://v:***@k"},
        // Save after a URL that reads "user:password" and has had no '@'.
        {"sh http://u:pa ss://w@h/y", "sh http://u:***@h/y"},
        // A word with no "//" may be the rest of a password.
        {"sh get.sh file:///t.tab ftp:alice:pw@host/y", "sh get.sh file:///t.tab ftp:***@host/y"},
        // In a command line each URL keeps what is not its password.
        {"sh ftp://a:P1@h1 ftp://b@h2 ftp://c:P3@h3",
            "sh ftp://a:***@h1 ftp://b@h2 ftp://c:***@h3"},
        {"sh 'http://a:P1@h1/x' \"http://b:P2@h2/y\"",
            "sh 'http://a:***@h1/x' \"http://b:***@h2/y\""},
        {"sh http://a:P1@h1/x http://b:P 2@h2/y", "sh http://a:***@h1/x http://b:***@h2/y"},
        // A password holding '@', a blank and "name:".
        {"sh ftp://u:P@Q R:S@h/x", "sh ftp://u:***@h/x"},
        {"sh http://u:P/Q R:S@h/x", "sh http://u:***@h/x"},
        // The same with "name:" after the '@' inside the password.
        {"sh fetch.sh http://user:Tr0ub@dor:horse staple@host/x %ra %dec",
            "sh fetch.sh http://user:***@host/x %ra %dec"},
        {"sh http://u:Tr0ub@dor:ho:rse staple@host/x", "sh http://u:***@host/x"},
        {"sh http://u:Tr0ub@dor:horse sta:ple@host/x", "sh http://u:***@host/x"},
        {"sh http://u:Tr0ub@dor:horse staple@host/x http://v:pw@k/y",
            "sh http://u:***@host/x http://v:***@k/y"},
        // A user name holding a blank, its password a ':' or a '/'.
        {"sh http://us er:P:Q@h/x", "sh http://us er:***@h/x"},
        {"sh http://us er:P/Q@h/x", "sh http://us er:***@h/x"},
        {"sh ftp://us er:P@Q:R S@h/x ftp://v:W@k", "sh ftp://us er:***@h/x ftp://v:***@k"},
        {"sh ftp:us 3r:P:Q@h/x", "sh ftp:us 3r:***@h/x"},
        // A word after a "//" URL without user information.
        {"sh http://h x:y@z", "sh http://h x:***@z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(maskPassword(c.text), c.shown);
    }
}

// A piece cut from a text shows what the text whole shows of it.
TEST(PasswordMask, APieceShowsWhatTheWholeTextShowsOfIt)
{
    const struct {
        const char* text;
        const char* piece; // its first occurrence is cut
        const char* shown;
    } cases[] = {
        // A path cut at a blank inside its password.
        {"file://user:Tr0ub dor@localhost/cat.tab", "//user:Tr0ub", "//user:***"},
        {"file://u:a b:c d@h/t", "//u:a", "//u:***"},
        {"file://u:pw@h/t x", "//u:pw@h/t", "//u:***@h/t"},
        // Pieces starting inside a password, or holding none of it.
        {"sh http://u:pa ss@h/x", "ss@h/x", "***@h/x"},
        {"file:///t.tab http://a:pw@h", "///t.tab", "///t.tab"},
        {"http://u:@h/x", "http://u:@h", "http://u:***@h"},
        {"http://u:@h/x", "@h/x", "@h/x"},
        {"http://u:pw@h/x", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        const size_t from = text.find(c.piece);
        ASSERT_NE(from, std::string::npos);
        EXPECT_EQ(maskPassword(text, from, from + std::string(c.piece).size()), c.shown);
    }
    EXPECT_EQ(maskPassword("http://u:pw@h", 0, 100), "http://u:***@h");
    EXPECT_EQ(maskPassword("http://u:pw@h", 9, 3), "");
}

} // namespace
