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
        {"ftp://a:P1@h1 ftp://b@h2", "ftp://a:***@h2"},
        // In a command line each URL keeps what is not its password.
        {"sh ftp://a:P1@h1 ftp://b@h2 ftp://c:P3@h3",
            "sh ftp://a:***@h1 ftp://b@h2 ftp://c:***@h3"},
        {"sh 'http://a:P1@h1/x' \"http://b:P2@h2/y\"",
            "sh 'http://a:***@h1/x' \"http://b:***@h2/y\""},
        {"sh http://a:P1@h1/x http://b:P 2@h2/y", "sh http://a:***@h1/x http://b:***@h2/y"},
        // A password holding '@', a blank and "name:".
        {"sh ftp://u:P@Q R:S@h/x", "sh ftp://u:***@h/x"},
        {"sh http://u:P/Q R:S@h/x", "sh http://u:***@h/x"},
        // A user name holding a blank, its password a ':' or a '/'.
        {"sh http://us er:P:Q@h/x", "sh http://us er:***@h/x"},
        {"sh http://us er:P/Q@h/x", "sh http://us er:***@h/x"},
        // A word after a "//" URL without user information.
        {"sh http://h x:y@z", "sh http://h x:***@z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(maskPassword(c.text), c.shown);
    }
}

} // namespace
