// Runs of the built program in a temporary folder of each test's own, a
// script on its standard input.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test.h"

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // file_limit: RLIMIT_FSIZE of the run in bytes, 0 for none. Standard
  // output goes through a pipe, which the limit does not reach.
  ProgramResult Run(const std::string& input, std::vector<std::string> args = {},
                    rlim_t file_limit = 0);

  std::string File(const std::string& name) const { return Slurp(dir / name); }
  std::vector<std::string> Names() const;  // the folder's entries, sorted

  TempFolder base{"program"};  // holds the world folder, and nothing else of the run's
  std::filesystem::path dir;   // the world folder, the program's current directory
};

// A starter world for runs started in the background (support/started_program.h)
// and talked to while they run; a run that ended early does not end the test
// through SIGPIPE.
class StartedProgramTest : public ProgramTest {
 protected:
  void SetUp() override;
};
