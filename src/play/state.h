// All program-wide state, gathered in one place and passed by reference.
#pragma once

#include <cstdint>

#include "actions/actions_state.h"
#include "console/io.h"
#include "editor/editor_state.h"
#include "world/world.h"

struct Play {
  Text255 InputLine;  // the last command, upper-cased; actions may replace it
  bool Quit = false;
  bool Complain = false;  // arms the can't-go message
  bool Dark = false;
  std::int16_t CantGoCount = 0;
  char LastKey = ' ';
};

struct State {
  State(Console& con, Disk& disk) : io{con, disk} {}
  Io io;
  World world;
  Play play;
  Actions actions;
  Editor editor;
};
