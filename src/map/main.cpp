/*
 * Turns the command line after the program's name into RunMap's exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "map/map_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunMap(args, std::cout, std::cerr);
}
