// Names the program keeps for itself: its own files in the world folder and
// its temporary files. No room may be called by one of them.
#pragma once

#include <string_view>

// Vorlan.cfg, Vorlan.log and ITEMLIST in any letter case (trailing spaces
// do not count), and any name holding the temporary-file marker.
bool IsOwnFileName(std::string_view name);
