// What every Disk promises, as cases that need no test framework: the
// native tests run them over PosixDisk and MemDisk (disk_contract_test.cpp),
// and the web edition's tests run them over the browser's disk in a browser
// (web/disk_contract/), so that a rule one disk keeps is the rule all keep.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/disk.h"

// One disk under test, with the few things a case does behind its back.
class DiskUnderTest {
 public:
  virtual ~DiskUnderTest() = default;
  virtual Disk& disk() = 0;
  // Writes a file as another program (or another tab) would.
  virtual void Put(const std::string& name, const std::string& data) = 0;
  // Makes a folder at the name; false when this disk holds no folders.
  virtual bool MakeFolder(const std::string& name) = 0;
};

using MakeDiskUnderTest = std::function<std::unique_ptr<DiskUnderTest>()>;

struct DiskContractCase {
  const char* name;
  // Adds a line to failures for each promise the disks it makes break.
  void (*run)(const MakeDiskUnderTest& make, std::vector<std::string>& failures);
};

const std::vector<DiskContractCase>& DiskContractCases();
