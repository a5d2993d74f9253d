// Connect and Start here: an exit (and the way back) written into two
// rooms; Vorlan.cfg's position.
#include "console/text.h"
#include "map/world_map.h"
#include "studio/studio_core.h"
#include "studio/studio_internal.h"
#include "world/names.h"
#include "world/own_files.h"
#include "world/room_format.h"

using studio_detail::AppendJson;
using studio_detail::FileContent;
using studio_detail::Refusal;
using studio_detail::RoomFile;
using studio_detail::RoomLines;
using studio_detail::RoomLinesArray;
using studio_detail::SettingsText;
using studio_detail::WriteRoom;

// Both rooms are read and both exits settled in memory before the first write, so a missing room
// or a taken exit is refused with the disk untouched.
std::string StudioConnectJson(Disk& disk, std::string_view from, int direction, std::string_view to,
                              bool back) {
  // The direction picks a line of the room's array below, so it is limited to 0 to 5 first.
  if (direction < 0 || direction > 5) return Refusal("Choose a direction.");
  NameIndex names;
  std::string from_file, to_file;
  auto from_now = FileContent(disk, names, from, &from_file);
  if (!from_now) return Refusal("There is no room " + std::string(from) + " in this world.");
  auto to_now = FileContent(disk, names, to, &to_file);
  if (!to_now) return Refusal("There is no room " + std::string(to) + " in this world.");
  RoomLinesArray from_lines = RoomLines(*from_now);
  std::string& exit = from_lines[ExitLine(direction) - 1];
  // Spaces alone count as a free exit. Other text blocks it, even a name that no room has.
  if (!TrimName(exit).empty())
    return Refusal(from_file + "'s " + ExitWord(direction) + " exit leads to " + exit +
                   " already. Nothing was written.");
  // The exit gets the file's own spelling, so a typed "yard" is written as "Yard".
  exit = to_file;
  std::string note;
  RoomLinesArray to_lines = RoomLines(*to_now);
  bool way_back = false;
  // A room joined to itself is left out: to_lines is a second copy of the same file without the
  // new exit, and writing it would undo the first write.
  if (back && to_file != from_file) {
    std::string& other = to_lines[ExitLine(OppositeExitOf(direction)) - 1];
    // Looked up by the game's name rules, so an exit reading "shore" counts as leading to the file
    // Shore.
    auto leads = names.Find(disk, other);
    if (TrimName(other).empty()) {
      other = from_file;
      way_back = true;
    } else if (leads && *leads == from_file) {
      back = true;  // there already
    } else {
      // Only the way back is given up; the exit that was asked for is still written.
      note = "The way back was not written: " + to_file + "'s " +
             ExitWord(OppositeExit(direction)) + " exit leads to " + other + " already.";
    }
  }
  // The asked exit goes first, and a failure here returns before the other room is touched.
  if (std::string why = WriteRoom(disk, names, from_file, RoomFile(from_lines)); !why.empty())
    return Refusal(why);
  if (way_back)
    if (std::string why = WriteRoom(disk, names, to_file, RoomFile(to_lines)); !why.empty())
      return Refusal(why);
  std::string out = "{\"connected\": ";
  AppendJson(out, from_file);
  out += ", \"to\": ";
  AppendJson(out, to_file);
  // True when the way back was written now, or was asked for and no note speaks against it.
  // Shore's up exit to Tower, whose down exit is taken, gives false and a note.
  out += std::string(", \"back\": ") + (way_back || (back && note.empty()) ? "true" : "false") +
         ", \"note\": ";
  AppendJson(out, note);
  return out + "}";
}

std::string StudioStartJson(Disk& disk, std::string_view room) {
  NameIndex names;
  std::string file;
  if (!FileContent(disk, names, room, &file))
    return Refusal("There is no room " + std::string(room) + " in this world.");
  // 0 means written. With "7" and "Tower" in Vorlan.cfg, starting in Shore leaves "7" and "Shore".
  if (int err = ReplaceWorldFile(disk, names, "Vorlan.cfg", SettingsText(disk, names, file)))
    return Refusal(err == kChangedMeanwhile
                       ? "Vorlan.cfg was changed elsewhere meanwhile (another tab, or the "
                         "game). Nothing was written."
                       : "Vorlan.cfg could not be written (error " + std::to_string(err) + ").");
  std::string out = "{\"start\": ";
  AppendJson(out, file);
  return out + "}";
}
