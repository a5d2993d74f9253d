// All program-wide state, gathered in one place and passed by reference.
//
// This is the one header that gathers every folder's struct: each folder
// keeps its program-wide variables in a data-only header of its own
// (console/io.h, world/world.h, actions/actions_state.h,
// editor/editor_state.h, shell/shell_state.h) and Play lives here. It holds
// data only, so including it lets no folder call into another.
#pragma once

#include <cstdint>

#include "actions/actions_state.h"
#include "console/io.h"
#include "editor/editor_state.h"
#include "shell/shell_state.h"
#include "world/world.h"

struct Play {
  Text255 InputLine;  // the last command, upper-cased; actions may replace it
  bool Quit = false;
  bool Complain = false;  // arms the can't-go message
  bool Dark = false;
  std::int16_t CantGoCount = 0;
  char LastKey = ' ';
  // The signal that ended the play loop (0 after Q or the end of input):
  // the run saves as after Q, then ends with it.
  int EndSignal = 0;
};

struct State {
  State(Console& con, Disk& disk) : io{con, disk} {}
  Io io;
  World world;
  Play play;
  Actions actions;
  Editor editor;
  Settings settings;
};
