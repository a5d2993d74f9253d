#pragma once

#include "console/text.h"

// Scratch of one command: each is set and read inside the action that owns
// it; the program never reads it after that action.
struct Actions {
  Text80 TakeWhat;    // TAKE's object, upper-cased
  Text80 ItemsUpper;  // LOOK's, READ's and UNR's copy of the Itemlist, upper-cased
};
