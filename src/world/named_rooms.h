// The rooms the program names itself, whatever the world's files say: the
// parser's fixed destinations and PRAY's. The play commands go there and the
// map draws them from this one table.
#pragma once

#include <span>
#include <string_view>

#include "console/text.h"

// DAMN goes to Hell, XYZZY to Hallclos, GO HOME to Livingrm; XYZZY and
// GO HOME do not move a player standing in Drain (that exact spelling).
inline constexpr std::string_view kDamnRoom = "Hell";
inline constexpr std::string_view kXyzzyRoom = "Hallclos";
inline constexpr std::string_view kHomeRoom = "Livingrm";
inline constexpr std::string_view kDrainRoom = "Drain";

// A row of PRAY: an answer that begins with or contains the name sends the
// player to the room.
struct Addressee {
  const char* name;
  Match test;
  const char* room;
};

// Every row is tested in this order and the last match wins, so a name
// from the lower rows outweighs any heavenly one.
std::span<const Addressee> Addressees();

// A room the program names, and the command that leads there.
struct NamedRoom {
  std::string_view name;
  const char* by;
};

// Each room once per command, in a fixed order.
std::span<const NamedRoom> NamedRooms();
