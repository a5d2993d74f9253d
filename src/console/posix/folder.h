// Changing the process's current folder, for -C; whether a folder can be
// listed, for vorlan-map.
#pragma once

#include <string>

// Makes dir the current folder. Empty on success, else the system's reason
// ("No such file or directory", "Not a directory", ...). Never creates dir.
std::string EnterFolder(const std::string& dir);

// Empty when dir can be opened and listed, else the system's reason. A
// disk's listing of a folder it cannot read is merely empty; this tells
// the two apart.
std::string CannotListFolder(const std::string& dir);
