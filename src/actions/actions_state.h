#pragma once

#include "console/text.h"

struct Actions {
  Text80 TakeWhat;    // the object typed at TAKE, upper-cased
  Text80 ItemsUpper;  // the room's Itemlist, upper-cased
};
