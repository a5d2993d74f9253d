// The room file's layout, kept here once: every reader and writer of rooms
// (the game, the editor, vorlan-map, the studio and, through the generated
// rules.js, the page) takes its numbers and words from this header.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// A room file holds twelve lines: the title, four lines of description, the
// six exits north to down, and the items.
inline constexpr int kRoomLines = 12;
inline constexpr int kTitleLine = 1;
inline constexpr int kFirstDescriptionLine = 2;
inline constexpr int kLastDescriptionLine = 5;
inline constexpr int kFirstExitLine = 6;
inline constexpr int kItemsLine = 12;

// Characters a room line keeps; the rest of a longer line is passed over.
inline constexpr std::size_t kRoomLineLength = 80;

// A room's name as the game takes it from a typed answer, a marker or /P:
// its first eight characters.
inline constexpr std::size_t kRoomNameLength = 8;

// The exits, in the order of their lines; each pair (north and south, east
// and west, up and down) are each other's opposites.
inline constexpr int kExitCount = 6;
inline constexpr std::array<std::string_view, kExitCount> kExitWords = {"north", "south", "east",
                                                                        "west",  "up",    "down"};
inline constexpr std::array<std::string_view, kExitCount> kExitLetters = {"N", "S", "E",
                                                                          "W", "U", "D"};

// The line of a room file that holds the exit (0 north .. 5 down).
constexpr int ExitLine(int exit) {
  return kFirstExitLine + exit;
}

// The exit that leads back: south for north, west for east, down for up.
constexpr int OppositeExitOf(int exit) {
  return exit ^ 1;
}

static_assert(kFirstExitLine + kExitCount == kItemsLine);
static_assert(kLastDescriptionLine + 1 == kFirstExitLine);
