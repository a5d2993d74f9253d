/*
 * Gives a test its world folder and runs the built program there to its end through RunProgram.
 * StartedProgramTest also makes one run on empty input, so the starter world is on disk before the
 * test body begins.
 */
#include "support/program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace fs = std::filesystem;

void ProgramTest::SetUp() {
  dir = base / "world";
  fs::create_directories(dir);
}

void StartedProgramTest::SetUp() {
  ProgramTest::SetUp();
  ::signal(SIGPIPE, SIG_IGN);
  ASSERT_EQ(Run("").code, 0);  // the starter world
}

ProgramResult ProgramTest::Run(const std::string& input, std::vector<std::string> args,
                               rlim_t file_limit) {
  ProgramRun run;
  run.binary = VORLAN_BINARY;
  run.args = std::move(args);
  run.dir = dir;
  run.input = input;
  run.file_limit = file_limit;
  return RunProgram(run);
}

std::vector<std::string> ProgramTest::Names() const {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  // A directory iterator promises no order, so sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}
