// vorlan-test: plays a world's walkthroughs and says which broke, where.
#pragma once

#include <ostream>
#include <string>
#include <vector>

constexpr int kWalkAllPassed = 0, kWalkFailed = 1, kWalkUsage = 2;

// The whole program: the arguments after its name; the exit code.
int RunWalkTests(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
