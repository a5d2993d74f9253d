#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

// "Friday, 3/5/1999   Time : 1:07:09 p.m."
std::string DateString(const DateTime& now);

// The clock a run may be given (VORLAN_NOW) so that its title line and log
// are the same every time: "2026-12-24 09:30:00", a real date from year 1
// to 9999 and a time of day. Nothing for any other text.
std::optional<DateTime> ParseNow(std::string_view text);
