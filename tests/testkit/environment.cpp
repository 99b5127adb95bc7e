/*
 * EnvSetting saves a variable's old value before changing it. On destruction it restores that
 * value, or unsets the variable if it had none.
 */
#include "environment.h"

#include <cstdlib>

EnvSetting::EnvSetting(const char* name, const char* value)
    : name_(name)
{
    if (const char* old = std::getenv(name))
        old_ = old;
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

EnvSetting::~EnvSetting()
{
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

void clearProxySettings()
{
    for (const char* name : {"http_proxy", "HTTP_PROXY", "http_noproxy"})
        unsetenv(name);
}
