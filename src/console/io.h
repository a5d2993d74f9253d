// What every part of the program talks through: the console, the world
// folder's files, and the debug trace switch.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/disk.h"

struct Io {
  Console& con;
  Disk& disk;
  bool Debug = false;
  // The procedure that named itself last (a literal), for a run-time error
  // that has no place of its own.
  std::string_view procedure = "Vorlan";

  // With /Debug, a procedure first names itself on a line of its own.
  void Trace(std::string_view name) {
    procedure = name;
    if (Debug) con.WriteLine(name);
  }
};
