#include "studio/studio_core.h"

#include <cstdio>
#include <deque>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/run_end.h"
#include "map/check.h"
#include "map/layout.h"
#include "map/map_json.h"
#include "map/world_map.h"
#include "world/names.h"
#include "world/own_files.h"
#include "world/room.h"
#include "world/text_file.h"
#include "world/world.h"

namespace {

// A JSON string of a code page 437 text, as it shows.
void AppendJson(std::string& out, std::string_view cp437) {
  out += JsonString(cp437);
}

// A JSON string of bytes, one character per byte: how the page keys files.
void AppendJsonBytes(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : bytes) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\') {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string Refusal(std::string_view why) {
  std::string out = "{\"error\": ";
  AppendJson(out, why);
  return out + "}";
}

// The file's bytes as the disk holds them now; nullopt when it opens none.
std::optional<std::string> FileContent(Disk& disk, NameIndex& names, std::string_view name,
                                       std::string* file) {
  auto found = names.Find(disk, name);
  if (!found) return std::nullopt;
  auto in = disk.OpenRead(*found);
  if (!in) return std::nullopt;
  std::string content;
  for (int c = in->Get(); c >= 0; c = in->Get()) content += static_cast<char>(c);
  if (in->error()) return std::nullopt;
  if (file) *file = *found;
  return content;
}

// The room's twelve lines by the game's own reading rules.
std::array<std::string, 12> RoomLines(std::string_view content) {
  std::array<std::string, 12> lines;
  std::unique_ptr<InFile> in = OpenInMemory(std::string(content));
  TextReader reader(*in, "GetRoom");
  for (int n = 0; n < 11; ++n) lines[n] = reader.ReadLine(kLongestLine);
  lines[11] = reader.ReadLastLine(kLongestLine);
  return lines;
}

// The room file of the twelve code page 437 lines, as the game writes it.
std::string RoomFile(const std::array<std::string, 12>& lines) {
  World w;
  for (int n = 1; n <= 12; ++n) RoomLine(w.record, n) = lines[n - 1];
  return RoomFileText(w);
}

// The typed lines in code page 437, or the refusal of the first that does
// not fit a room file.
std::string FileLines(const std::array<std::string, 12>& typed, std::array<std::string, 12>& out) {
  for (int n = 0; n < 12; ++n) {
    out[n] = Utf8ToCp437(typed[n]);
    if (out[n].size() > kLongestLine)
      return "Line " + std::to_string(n + 1) + " has " + std::to_string(out[n].size()) +
             " characters; a room's line keeps 80.";
    for (char c : out[n])
      if (c == '\r' || c == '\n' || c == '\x1A')
        return "Line " + std::to_string(n + 1) + " holds a line end, which would end the line.";
  }
  return {};
}

// Empty once written; the refusal otherwise. Without write, the refusal of
// a room that changed since it was opened.
std::string WriteRoom(Disk& disk, NameIndex& names, std::string_view name,
                      const std::string& content, bool write = true) {
  int err = write ? ReplaceWorldFile(disk, names, name, content) : kChangedMeanwhile;
  if (err == 0) return {};
  if (err == kChangedMeanwhile)
    return "The room " + std::string(name) +
           " was changed elsewhere since it was opened (another tab, or the game). Nothing was "
           "saved: open it again to see it as it is.";
  return "The room " + std::string(name) + " could not be saved (error " + std::to_string(err) +
         "). The file is as it was.";
}

std::string Saved(std::string_view file, const std::string& content) {
  std::string out = "{\"saved\": ";
  AppendJson(out, file);
  out += ", \"key\": ";
  AppendJsonBytes(out, file);
  out += ", \"version\": \"" + ContentVersion(content) + "\"}";
  return out;
}

}  // namespace

std::string ContentVersion(std::string_view content) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : content) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%016llx-%zu", static_cast<unsigned long long>(h),
                content.size() % 1000000);
  return text;
}

std::string StudioMapJson(Disk& disk, std::string_view player) {
  WorldMap map = ReadWorldMap(disk);
  MapLayout layout = LayOut(map);
  std::ostringstream json;
  WriteMapJson(map, layout, CheckWorld(map), json);
  std::uint32_t player_id = kNoRoom;
  if (!TrimName(player).empty()) {
    NameIndex names;
    if (auto found = names.Find(disk, player)) player_id = map.IdOf(*found);
  }
  // Beside the map: each room's name bytes, by node, and the player's node.
  std::string out = "{\"keys\": [";
  long player_node = -1;
  for (std::size_t i = 0; i < layout.nodes.size(); ++i) {
    const LayoutNode& n = layout.nodes[i];
    if (i) out += ", ";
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
    content.reset();
  }
  if (!content) return Refusal("There is no room " + std::string(name) + " in this world.");
  std::array<std::string, 12> lines = RoomLines(*content);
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

std::string StudioSaveJson(Disk& disk, std::string_view name,
                           const std::array<std::string, 12>& lines, std::string_view version) {
  std::array<std::string, 12> cp437;
  if (std::string why = FileLines(lines, cp437); !why.empty()) return Refusal(why);
  NameIndex names;
  std::string file;
  auto now = FileContent(disk, names, name, &file);
  if (!now) return Refusal("There is no room " + std::string(name) + " in this world any more.");
  if (ContentVersion(*now) != version) return Refusal(WriteRoom(disk, names, file, {}, false));
  std::string content = RoomFile(cp437);
  if (std::string why = WriteRoom(disk, names, file, content); !why.empty()) return Refusal(why);
  return Saved(file, content);
}

std::string NewRoomNameRefusal(Disk& disk, std::string_view typed) {
  std::string name = Utf8ToCp437(typed);
  std::string_view trimmed = TrimName(name);
  if (trimmed.empty()) return "A room needs a name.";
  if (IsKeptName(trimmed))
    return std::string(trimmed) + " is the name of one of the program's own files.";
  if (trimmed.size() > 8)
    return "A room's name has at most 8 characters (the title line's markers name 8); " +
           std::string(trimmed) + " has " + std::to_string(trimmed.size()) + ".";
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
  std::string name(TrimName(Utf8ToCp437(typed)));
  NameIndex names;
  std::array<std::string, 12> lines;
  lines[0] = name;
  std::string from_file, from_content;
  std::array<std::string, 12> from_lines;
  bool linked = direction >= 0 && direction < 6 && !from.empty();
  if (linked) {
    auto now = FileContent(disk, names, from, &from_file);
    if (!now) return Refusal("There is no room " + std::string(from) + " to link from.");
    if (ContentVersion(*now) != version)
      return Refusal(WriteRoom(disk, names, from_file, {}, false));
    from_lines = RoomLines(*now);
    std::string& exit = from_lines[5 + direction];
    if (!TrimName(exit).empty())
      return Refusal(from_file + "'s " + ExitWord(direction) + " exit leads to " + exit +
                     " already. Nothing was written.");
    exit = name;
    lines[5 + OppositeExit(direction)] = from_file;
    from_content = RoomFile(from_lines);
  }
  std::string content = RoomFile(lines);
  if (std::string why = WriteRoom(disk, names, name, content); !why.empty()) return Refusal(why);
  std::string out = "{\"created\": ";
  AppendJson(out, name);
  out += ", \"key\": ";
  AppendJsonBytes(out, name);
  if (linked) {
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
  out += ", \"length\": " + std::to_string(cp437.size()) + "}";
  return out;
}
