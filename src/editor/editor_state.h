#pragma once

#include <cstdint>

#include "console/text.h"

struct Editor {
  Text80 Memo;  // set by JUSTLIKE and NEXTROOM, shown by MODIFY and LINEITEM

  // Scratch of one command: each is set and read inside the command that
  // owns it; the program never reads it after that command.
  bool Accepted = false;    // a dialogue's approval
  std::int16_t LineNo = 0;  // LINEITEM's line number
  Text80 ReadTo;            // WRITEBOOK's READ target
  Text20 BaseName;          // MAKEFIVE's base file name
  Text80 MakeFiveLine2;     // MAKEFIVE's description line before " Link #n"
};
