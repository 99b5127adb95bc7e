// The environment as tests see it: settings undone at the end of a scope,
// and the one place that keeps the machine's proxy settings away from the
// HTTP client.
#ifndef QUIRAN_TESTKIT_ENVIRONMENT_H
#define QUIRAN_TESTKIT_ENVIRONMENT_H

#include <optional>
#include <string>

// Sets (or, with a null value, unsets) an environment variable until the
// end of the scope, then restores what was there.
class EnvSetting {
public:
    EnvSetting(const char* name, const char* value);
    ~EnvSetting();
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Unsets every proxy variable, so that the HTTP client goes straight to the
// test's own servers on 127.0.0.1.
void clearProxySettings();

#endif
