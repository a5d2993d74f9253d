// The names the program keeps for itself: its own files and its temporary
// files. No room may be filed under them.
#pragma once

#include <array>
#include <string_view>

#include "console/disk.h"

// Temporary files, written beside a file and renamed over it, hold this in
// their names; the disk layer names them so, and clears away only those it
// can prove to be a gone run's.
inline constexpr std::string_view kTempMarker = kTempFileMark;

// The program's own files, as it writes their names: the settings, the log
// and the item store.
inline constexpr std::string_view kSettingsFile = "Vorlan.cfg";
inline constexpr std::string_view kLogFile = "Vorlan.log";
inline constexpr std::string_view kItemsFile = "ITEMLIST";
inline constexpr std::array<std::string_view, 3> kOwnFiles = {kSettingsFile, kLogFile, kItemsFile};

// "Vorlan.cfg", "Vorlan.log" or "ITEMLIST" as names match: in any letter
// case, trailing spaces ignored.
bool IsOwnFileName(std::string_view name);

// The name holds the temporary-file marker, so it names no room file: it
// could be taken for a temporary file.
bool HoldsTempMarker(std::string_view name);

// Either of the two: a room filed under it would be lost or would take the
// place of one of the program's own files.
bool IsKeptName(std::string_view name);
