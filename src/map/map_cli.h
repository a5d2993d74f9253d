// The vorlan-map command: reads the arguments, maps or checks the world.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit codes of vorlan-map.
constexpr int kMapClean = 0;       // no findings; or the map was written
constexpr int kMapFindings = 1;    // --check found something
constexpr int kMapUsage = 2;       // bad arguments, or the folder cannot be read
constexpr int kMapNotWritten = 3;  // the map could not be written or rendered
constexpr int kMapNoMemory = 203;  // memory ran out, as the game's run-time error 203

// args without the program's name. dot_program runs for --svg.
int RunMap(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& dot_program = "dot");

std::string MapUsage();
