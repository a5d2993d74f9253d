#pragma once

#include <string>

#include "console/console.h"

// "Friday, 3/5/1999   Time : 1:07:09 p.m."
std::string DateString(const DateTime& now);
