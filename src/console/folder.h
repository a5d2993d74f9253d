// Changing the process's current folder, for -C.
#pragma once

#include <string>

// Makes dir the current folder. Empty on success, else the system's reason
// ("No such file or directory", "Not a directory", ...). Never creates dir.
std::string EnterFolder(const std::string& dir);
