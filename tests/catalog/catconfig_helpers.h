// Helpers of the catalogue configuration, directory and query tests: a
// recorder of reported errors, environment settings undone at the end of
// a test, and the names of table cases.
#ifndef CATCONFIG_HELPERS_H
#define CATCONFIG_HELPERS_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ErrorRecorder.h"

namespace catconfig {

// Sets (or, with a null value, unsets) an environment variable until the
// end of the scope.
class EnvSetting {
public:
    EnvSetting(const char* name, const char* value)
        : name_(name)
    {
        const char* old = getenv(name);
        if (old != nullptr)
            old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvSetting()
    {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Test name of a table case: the words of its "what" text run together.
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

} // namespace catconfig

#endif
