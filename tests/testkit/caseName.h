// Test names of table cases: the words of a case's `what` text run
// together, each begun with a capital ("a bad value" gives ABadValue).
#ifndef QUIRAN_TESTKIT_CASE_NAME_H
#define QUIRAN_TESTKIT_CASE_NAME_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>

template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    bool upper = true;
    for (char c : std::string(info.param.what)) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

#endif
