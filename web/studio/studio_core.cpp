/*
 * Answers the studio's requests about a world with JSON text: the map, one room, a save, a new
 * room, a preview of typed text and a search. Typed text comes as UTF-8 and is turned to code page
 * 437 before it is checked, compared or written. A room is sent with a version of its content;
 * saving it, or linking a new room from it, must bring the same version back, so a room that
 * changed in between is refused.
 */
#include "studio/studio_core.h"

#include <sstream>

#include "console/cp437.h"
#include "console/run_end.h"
#include "console/text.h"
#include "map/check.h"
#include "map/layout.h"
#include "map/map_json.h"
#include "map/world_map.h"
#include "studio/studio_internal.h"
#include "world/names.h"
#include "world/own_files.h"
#include "world/room.h"
#include "world/room_format.h"

using studio_detail::AppendJson;
using studio_detail::AppendJsonBytes;
using studio_detail::FileContent;
using studio_detail::Refusal;
using studio_detail::RoomFile;
using studio_detail::RoomLines;
using studio_detail::RoomLinesArray;
using studio_detail::Saved;
using studio_detail::WriteRoom;

namespace {

// The typed lines in code page 437, or the refusal of the first that does
// not fit a room file.
std::string FileLines(const RoomLinesArray& typed, RoomLinesArray& out) {
  for (int n = 0; n < 12; ++n) {
    out[n] = Utf8ToCp437(typed[n]);
    // Measured after the conversion, where a character is one byte: a typed é is two bytes in
    // UTF-8 and counts as one here.
    if (out[n].size() > kLongestLine)
      return "Line " + std::to_string(n + 1) + " has " + std::to_string(out[n].size()) +
             " characters; a room's line keeps 80.";
    for (char c : out[n])
      if (c == '\r' || c == '\n' || c == '\x1A')
        return "Line " + std::to_string(n + 1) + " holds a line end, which would end the line.";
  }
  // Empty means that every line fits; only then is out filled completely.
  return {};
}

}  // namespace

std::string StudioMapJson(Disk& disk, std::string_view player) {
  WorldMap map = ReadWorldMap(disk);
  MapLayout layout = LayOut(map);
  std::ostringstream json;
  WriteMapJson(map, layout, CheckWorld(map), json);
  std::uint32_t player_id = kNoRoom;
  if (!TrimName(player).empty()) {
    NameIndex names;
    // Find gives the name as the disk has it, whatever letter case the player's was in, and the
    // map is asked for that one.
    if (auto found = names.Find(disk, player)) player_id = map.IdOf(*found);
  }
  // Beside the map: each room's name bytes, by node, and the player's node.
  std::string out = "{\"keys\": [";
  // Stays -1, written as null, when the player's name is blank, matches no file or has no node in
  // the layout.
  long player_node = -1;
  for (std::size_t i = 0; i < layout.nodes.size(); ++i) {
    const LayoutNode& n = layout.nodes[i];
    if (i) out += ", ";
    // The null holds the node's place, so that the key at index i belongs to node i of the map.
    if (n.missing) {
      out += "null";
      continue;
    }
    AppendJsonBytes(out, map.File(n.room));
    if (n.room == player_id) player_node = static_cast<long>(i);
  }
  out += "], \"player\": " + (player_node < 0 ? std::string("null") : std::to_string(player_node));
  out += ", \"map\": " + json.str() + "}";
  return out;
}

std::string StudioRoomJson(Disk& disk, std::string_view name) {
  NameIndex names;
  std::string file;
  std::optional<std::string> content;
  try {
    content = FileContent(disk, names, name, &file);
  } catch (const RunEnd&) {
    // A read that ends in RunEnd is answered like a room that is not there, so the request still
    // gets its reply.
    content.reset();
  }
  if (!content) return Refusal("There is no room " + std::string(name) + " in this world.");
  RoomLinesArray lines = RoomLines(*content);
  std::string out = "{\"file\": ";
  AppendJson(out, file);
  out += ", \"key\": ";
  AppendJsonBytes(out, file);
  out += ", \"version\": \"" + ContentVersion(*content) + "\", \"lines\": [";
  for (int n = 0; n < 12; ++n) {
    if (n) out += ", ";
    AppendJson(out, lines[n]);
  }
  return out + "]}";
}

std::string StudioSaveJson(Disk& disk, std::string_view name, const RoomLinesArray& lines,
                           std::string_view version) {
  RoomLinesArray cp437;
  // The lines are checked before the disk is touched, so one bad line refuses the whole save.
  if (std::string why = FileLines(lines, cp437); !why.empty()) return Refusal(why);
  NameIndex names;
  std::string file;
  auto now = FileContent(disk, names, name, &file);
  if (!now) return Refusal("There is no room " + std::string(name) + " in this world any more.");
  // The room on disk is no longer the one the editor was given. WriteRoom, called without content,
  // supplies the words of the refusal, and the typed lines are not passed on.
  if (ContentVersion(*now) != version) return Refusal(WriteRoom(disk, names, file, {}, false));
  std::string content = RoomFile(cp437);
  if (std::string why = WriteRoom(disk, names, file, content); !why.empty()) return Refusal(why);
  return Saved(file, content);
}

std::string NewRoomNameRefusal(Disk& disk, std::string_view typed) {
  std::string name = Utf8ToCp437(typed);
  // A view into name, which therefore has to stay unchanged for the rest of the function.
  std::string_view trimmed = TrimName(name);
  if (trimmed.empty()) return "A room needs a name.";
  if (IsKeptName(trimmed))
    return std::string(trimmed) + " is the name of one of the program's own files.";
  if (trimmed.size() > 8)
    return "A room's name has at most 8 characters (the title line's markers name 8); " +
           std::string(trimmed) + " has " + std::to_string(trimmed.size()) + ".";
  // Without the cast, characters from 0x80 up would be negative where char is signed and pass for
  // control characters: é is 0x82, or -126.
  for (char c : trimmed)
    if (static_cast<unsigned char>(c) < 0x20 || c == '/')
      return "A room's name cannot hold \"/\" or control characters.";
  if (!IsPlainName(trimmed)) return std::string(trimmed) + " cannot name a file.";
  NameIndex names;
  if (auto found = names.Find(disk, trimmed))
    return "There is a room " + *found + " already; names match in any letter case.";
  return {};
}

std::string StudioNewRoomJson(Disk& disk, std::string_view typed, std::string_view from,
                              int direction, std::string_view version) {
  if (std::string why = NewRoomNameRefusal(disk, typed); !why.empty()) return Refusal(why);
  // TrimName's view points into the converted temporary, so it is copied before the statement
  // ends.
  std::string name(TrimName(Utf8ToCp437(typed)));
  NameIndex names;
  RoomLinesArray lines;
  lines[0] = name;
  std::string from_file, from_content;
  RoomLinesArray from_lines;
  // An empty from or a direction outside 0 to 5 makes a room without links, and version is then
  // not looked at.
  bool linked = direction >= 0 && direction < 6 && !from.empty();
  if (linked) {
    auto now = FileContent(disk, names, from, &from_file);
    if (!now) return Refusal("There is no room " + std::string(from) + " to link from.");
    if (ContentVersion(*now) != version)
      return Refusal(WriteRoom(disk, names, from_file, {}, false));
    from_lines = RoomLines(*now);
    std::string& exit = from_lines[ExitLine(direction) - 1];
    // An exit already in use is never redirected; the refusal comes before either file is written.
    if (!TrimName(exit).empty())
      return Refusal(from_file + "'s " + ExitWord(direction) + " exit leads to " + exit +
                     " already. Nothing was written.");
    exit = name;
    lines[ExitLine(OppositeExitOf(direction)) - 1] = from_file;
    from_content = RoomFile(from_lines);
  }
  std::string content = RoomFile(lines);
  // The new room is written first. If that fails, the other room is still untouched and has no
  // exit to a room that was not made.
  if (std::string why = WriteRoom(disk, names, name, content); !why.empty()) return Refusal(why);
  std::string out = "{\"created\": ";
  AppendJson(out, name);
  out += ", \"key\": ";
  AppendJsonBytes(out, name);
  if (linked) {
    // The new room exists by now, so a failure here is reported beside "created" and does not
    // replace it.
    if (std::string why = WriteRoom(disk, names, from_file, from_content); !why.empty()) {
      out += ", \"error\": ";
      AppendJson(out, "The room " + name + " was made, but " + why);
    } else {
      out += ", \"linked\": " + Saved(from_file, from_content);
    }
  }
  return out + "}";
}

std::string StudioPreviewJson(std::string_view typed) {
  std::string cp437 = Utf8ToCp437(typed);
  std::string out = "{\"shows\": ";
  AppendJson(out, cp437);
  // The length counts code page 437 bytes, the same measure FileLines holds against its limit.
  out += ", \"length\": " + std::to_string(cp437.size()) + "}";
  return out;
}

std::string StudioFindJson(Disk& disk, std::string_view typed) {
  std::string want = UpperCase(TrimName(Utf8ToCp437(typed)));
  std::vector<std::string> by_name, by_lines;
  auto entry = [](std::string_view file, int line, std::string_view text) {
    std::string one = "{\"file\": ";
    AppendJson(one, file);
    one += ", \"key\": ";
    AppendJsonBytes(one, file);
    one += ", \"line\": " + std::to_string(line) + ", \"text\": ";
    AppendJson(one, text);
    return one + "}";
  };
  // A blank search finds nothing and does not read the world; an empty text would otherwise be
  // contained in every name.
  if (!want.empty()) {
    WorldMap map = ReadWorldMap(disk);
    NameIndex names;
    constexpr std::size_t kMostFound = 50;
    for (std::uint32_t id = 0; id < map.Ids(); ++id) {
      // The limit covers both lists together. Once 50 are found the remaining ids are passed over,
      // even those whose name would match.
      if (!map.IsRoom(id) || by_name.size() + by_lines.size() >= kMostFound) continue;
      std::string file(map.File(id));
      if (Contains(UpperCase(file), want)) {
        by_name.push_back(entry(file, 0, file));
        // A room found by its name is not searched by line, so it is listed once.
        continue;
      }
      auto content = FileContent(disk, names, file, nullptr);
      if (!content) continue;
      RoomLinesArray lines = RoomLines(*content);
      for (int n = 0; n < 12; ++n)
        if (Contains(UpperCase(lines[n]), want)) {
          by_lines.push_back(entry(file, n + 1, lines[n]));
          // Only the first matching line of a room is given.
          break;
        }
    }
  }
  std::string out = "{\"found\": [";
  // Matches by name come before matches by line, each group in the order of the room ids.
  by_name.insert(by_name.end(), by_lines.begin(), by_lines.end());
  for (std::size_t i = 0; i < by_name.size(); ++i) out += (i ? ", " : "") + by_name[i];
  return out + "]}";
}
