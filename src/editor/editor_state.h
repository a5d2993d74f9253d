#pragma once

#include <cstdint>

#include "console/text.h"

struct Editor {
  Text80 Memo;  // set by JUSTLIKE and NEXTROOM, shown by MODIFY and LINEITEM
  bool Accepted = false;
  std::int16_t LineNo = 0;
  Text80 ReadTo;
  Text20 BaseName;
  Text80 MakeFiveLine2;
};
