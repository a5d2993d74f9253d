/*
 * Hands the arguments after the program's name to RunWalkTests.
 */
#include <iostream>
#include <string>
#include <vector>

#include "walk/walk_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunWalkTests(args, std::cout, std::cerr);
}
