// The item store: up to 24 lines carried from "Itemlist" to "ITEMLIST".
#pragma once

#include "console/io.h"
#include "world/world.h"

void GetItems(Io& io, World& w);
// Returns 0, or the error code after showing the warning.
int PutItems(Io& io, World& w);
