// What the tests of PosixDisk share: a world folder with a file outside it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test.h"

namespace posix_disk_test {

struct Folder {
  Folder() {
    std::filesystem::create_directory(dir);
    Spit(root / "outside", "outside\r\n");
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempFolder temp{"disk"};
  const std::filesystem::path root = temp.path, dir = root / "world";
};

}  // namespace posix_disk_test
