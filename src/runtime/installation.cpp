/*
 * Reads the installation root from QUIRAN and builds the global configuration path beneath it.
 */
#include "installation.h"

#include <cstdlib>

const char* quiranRoot()
{
    const char* root = std::getenv("QUIRAN");
    return root != nullptr && *root != '\0' ? root : nullptr;
}

std::string globalConfigPath(const std::string& root)
{
    return root + "/config/quiran.cfg";
}
