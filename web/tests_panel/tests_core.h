// The Tests panel's world side: a world's walkthroughs (its files named
// "Tests/NAME.walk") played by vorlan-test's own code over the world's
// other files, the verdicts as one JSON text. Built to WebAssembly for the
// page and natively for its tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

// files: every file of the world, name (code page 437 bytes) and content.
// only: the walkthroughs' names to play (NAME of Tests/NAME.walk), all
// when empty. With bless, each that passes its checks has its transcript
// in "blessed", to be stored as Tests/NAME.expected.
std::string TestsRunJson(const std::vector<std::pair<std::string, std::string>>& files,
                         const std::vector<std::string>& only, bool bless);
