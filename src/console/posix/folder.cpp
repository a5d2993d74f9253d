/*
 * Turns the outcome of chdir and opendir into text: empty on success, else the system's words for
 * the error code.
 */
#include "console/posix/folder.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string EnterFolder(const std::string& dir) {
  if (dir.empty()) return std::strerror(ENOENT);
  if (::chdir(dir.c_str()) == 0) return {};
  return std::strerror(errno);
}

std::string CannotListFolder(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::strerror(errno);
  ::closedir(d);
  return {};
}
