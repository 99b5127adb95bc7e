// Where the programs find their installation: the root named by QUIRAN and
// the global configuration under it.
#ifndef QUIRAN_INSTALLATION_H
#define QUIRAN_INSTALLATION_H

#include <string>

// $QUIRAN; nullptr when QUIRAN is unset or empty (an empty root names no
// installation).
const char* quiranRoot();

// "<root>/config/quiran.cfg"
std::string globalConfigPath(const std::string& root);

#endif
