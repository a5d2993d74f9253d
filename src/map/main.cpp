/*
 * Hands the command line, without the program's name, to RunMap and returns its exit code, once
 * memory has been set aside.
 */
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "console/memory_reserve.h"
#include "map/map_cli.h"

int main(int argc, char** argv) {
  constexpr const char* kNoStart = "vorlan-map: not enough memory to start\n";
  if (!HoldMemoryReserve()) {
    std::fputs(kNoStart, stderr);
    return kMapUsage;
  }
  std::vector<std::string> args;
  try {
    // Copying can throw, and RunMap's own handler is not yet in place.
    args.assign(argv + 1, argv + argc);
  } catch (const std::bad_alloc&) {
    std::fputs(kNoStart, stderr);
    return kMapUsage;
  }
  return RunMap(args, std::cout, std::cerr);
}
