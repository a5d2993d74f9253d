// The run's settings: the run counter and start position of "Vorlan.cfg",
// the help-box switch and the title line stamped at start.
#pragma once

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "console/text.h"

struct Settings {
  std::int16_t AttemptNo = 0;
  bool UsageWanted = false;
  Text80 TitleLine;
  std::optional<DateTime> FixedNow;  // VORLAN_NOW: the clock of the run when set
};
