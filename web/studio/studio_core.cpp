#include "studio/studio_core.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/run_end.h"
#include "console/text.h"
#include "map/check.h"
#include "map/layout.h"
#include "map/map_json.h"
#include "map/world_map.h"
#include "world/markers.h"
#include "world/names.h"
#include "world/own_files.h"
#include "world/room.h"
#include "world/room_format.h"
#include "world/text_file.h"
#include "world/world.h"

namespace {

// A room's lines, title to items.
using RoomLinesArray = std::array<std::string, kRoomLines>;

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
RoomLinesArray RoomLines(std::string_view content) {
  RoomLinesArray lines;
  std::unique_ptr<InFile> in = OpenInMemory(std::string(content));
  TextReader reader(*in, "GetRoom");
  for (int n = 0; n < 11; ++n) lines[n] = reader.ReadLine(kLongestLine);
  lines[11] = reader.ReadLastLine(kLongestLine);
  return lines;
}

// The room file of the twelve code page 437 lines, as the game writes it.
std::string RoomFile(const RoomLinesArray& lines) {
  World w;
  for (int n = 1; n <= 12; ++n) RoomLine(w.record, n) = lines[n - 1];
  return RoomFileText(w);
}

// The typed lines in code page 437, or the refusal of the first that does
// not fit a room file.
std::string FileLines(const RoomLinesArray& typed, RoomLinesArray& out) {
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
  RoomLinesArray lines;
  lines[0] = name;
  std::string from_file, from_content;
  RoomLinesArray from_lines;
  bool linked = direction >= 0 && direction < 6 && !from.empty();
  if (linked) {
    auto now = FileContent(disk, names, from, &from_file);
    if (!now) return Refusal("There is no room " + std::string(from) + " to link from.");
    if (ContentVersion(*now) != version)
      return Refusal(WriteRoom(disk, names, from_file, {}, false));
    from_lines = RoomLines(*now);
    std::string& exit = from_lines[ExitLine(direction) - 1];
    if (!TrimName(exit).empty())
      return Refusal(from_file + "'s " + ExitWord(direction) + " exit leads to " + exit +
                     " already. Nothing was written.");
    exit = name;
    lines[ExitLine(OppositeExitOf(direction)) - 1] = from_file;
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

namespace {

// Why the typed name cannot be the room's new name, or empty. The room's
// own name in another letter case may be taken.
std::string RenameRefusal(Disk& disk, std::string_view typed, const std::string& file) {
  std::string why = NewRoomNameRefusal(disk, typed);
  if (why.empty() || why.rfind("There is a room ", 0) != 0) return why;
  NameIndex names;
  std::string name(TrimName(Utf8ToCp437(typed)));
  auto found = names.Find(disk, name);
  if (found && *found == file && name != file) return {};
  return name == file ? file + " is the room's name already." : why;
}

// The title with its first marker's word (the eight characters after it,
// or the rest of the line) made the name; false when it would not fit.
bool RewriteMarker(std::string& title, char marker, const std::string& name) {
  std::size_t at = title.find(marker);
  if (at == std::string::npos) return false;
  std::string rest = title.substr(at + 1);
  std::string word = name;
  if (rest.size() >= 8) {
    word.resize(8, ' ');
    word += rest.substr(8);
  }
  std::string out = title.substr(0, at + 1) + word;
  if (out.size() > kLongestLine) return false;
  title = std::move(out);
  return true;
}

void AppendList(std::string& out, const std::vector<std::string>& texts) {
  out += "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    AppendJson(out, texts[i]);
  }
  out += "]";
}

// Vorlan.cfg with its position made the room, its first line (the run
// counter) kept; a world without one gets the counter a first run writes.
std::string SettingsText(Disk& disk, NameIndex& names, const std::string& room) {
  std::string counter = "1";
  if (auto now = FileContent(disk, names, std::string(kSettingsFile), nullptr)) {
    std::size_t end = now->find_first_of("\r\n\x1A");
    counter = now->substr(0, end);
  }
  return CrLfLines({counter, room});
}

}  // namespace

namespace {

// The rooms that lead to a renamed room, with their lines as rewritten (and
// as they were), and what could not be rewritten exactly.
struct RenameEdits {
  std::map<std::string, RoomLinesArray> rewritten, was;
  std::vector<std::string> left;
};

void Unrewritten(std::vector<std::string>& left, std::string text) {
  if (std::find(left.begin(), left.end(), text) == left.end()) left.push_back(std::move(text));
}

// One link of room to the renamed file, rewritten in lines where it can be.
void RewriteLink(const Link& link, const std::string& room, const std::string& file,
                 const std::string& name, RoomLinesArray& lines, std::vector<std::string>& left) {
  if (link.kind == LinkKind::kExit) {
    lines[ExitLine(link.exit) - 1] = name;
  } else if (link.kind == LinkKind::kTake) {
    Unrewritten(left, room + ": " + TakeWords(link.via) + " led to " + file +
                          " by the letters of its title line, which were not rewritten.");
  } else if (link.marker && lines[0].find(link.marker) != std::string::npos) {
    if (RewriteMarker(lines[0], link.marker, name)) return;
    left.push_back(room + ": the title line's " + std::string(1, link.marker) + file +
                   " could not become " + name + " within " + std::to_string(kRoomLineLength) +
                   " characters.");
  } else if (link.marker) {
    left.push_back(room + ": LOOK led to " + file +
                   " by the first eight characters of its title line, which were not "
                   "rewritten.");
  }
}

RenameEdits CollectRenameEdits(Disk& disk, NameIndex& names, WorldMap& map, const std::string& file,
                               const std::string& name) {
  RenameEdits edits;
  std::uint32_t old_id = map.IdOf(file);
  if (old_id == kNoRoom) return edits;
  std::vector<Link> links;
  for (std::uint32_t id = 0; id < map.Ids(); ++id) {
    if (!map.IsRoom(id)) continue;
    map.LinksOf(id, links);
    std::string room(map.File(id));
    for (const Link& link : links) {
      if (link.to != old_id) continue;
      auto it = edits.rewritten.find(room);
      if (it == edits.rewritten.end()) {
        auto now = FileContent(disk, names, room, nullptr);
        if (!now) continue;
        it = edits.rewritten.emplace(room, RoomLines(*now)).first;
        edits.was.emplace(room, it->second);
      }
      RewriteLink(link, room, file, name, it->second, edits.left);
    }
  }
  return edits;
}

std::string RenameAnswer(const std::string& file, const std::string& name,
                         const std::vector<std::string>& files,
                         const std::vector<std::string>& left) {
  std::string out = "{\"renamed\": ";
  AppendJson(out, file);
  out += ", \"to\": ";
  AppendJson(out, name);
  out += ", \"key\": ";
  AppendJsonBytes(out, name);
  out += ", \"remove\": ";
  AppendJsonBytes(out, file);
  out += ", \"rewritten\": ";
  AppendList(out, files);
  out += ", \"left\": ";
  AppendList(out, left);
  return out + "}";
}

}  // namespace

std::string StudioRenameJson(Disk& disk, std::string_view from, std::string_view typed) {
  NameIndex names;
  std::string file;
  auto content = FileContent(disk, names, from, &file);
  if (!content) return Refusal("There is no room " + std::string(from) + " in this world.");
  if (std::string why = RenameRefusal(disk, typed, file); !why.empty()) return Refusal(why);
  std::string name(TrimName(Utf8ToCp437(typed)));
  WorldMap map = ReadWorldMap(disk);
  RenameEdits edits = CollectRenameEdits(disk, names, map, file, name);
  // The room itself, under its new name, with its own links to itself.
  RoomLinesArray own = RoomLines(*content);
  if (auto it = edits.rewritten.find(file); it != edits.rewritten.end()) {
    own = it->second;
    edits.rewritten.erase(it);
  }
  // Written under the name as typed: the index would find the old file
  // for a name that differs from it in letter case alone.
  if (int err = disk.Replace(name, RoomFile(own)))
    return Refusal(err == kChangedMeanwhile
                       ? "A file " + name + " was written elsewhere meanwhile. Nothing was renamed."
                       : "The room " + name + " could not be written (error " +
                             std::to_string(err) + "). Nothing was renamed.");
  names.Forget();
  std::vector<std::string> files;
  for (const auto& [room, lines] : edits.rewritten) {
    if (lines == edits.was[room]) continue;
    if (std::string why = WriteRoom(disk, names, room, RoomFile(lines)); !why.empty())
      return Refusal(why);
    files.push_back(room);
  }
  if (map.start.room == file) {
    const std::string settings(kSettingsFile);
    if (int err = ReplaceWorldFile(disk, names, settings, SettingsText(disk, names, name)))
      return Refusal(settings + " could not be written (error " + std::to_string(err) +
                     "): the start still names " + file + ".");
    files.push_back(settings);
  }
  return RenameAnswer(file, name, files, edits.left);
}

std::string StudioConnectJson(Disk& disk, std::string_view from, int direction, std::string_view to,
                              bool back) {
  if (direction < 0 || direction > 5) return Refusal("Choose a direction.");
  NameIndex names;
  std::string from_file, to_file;
  auto from_now = FileContent(disk, names, from, &from_file);
  if (!from_now) return Refusal("There is no room " + std::string(from) + " in this world.");
  auto to_now = FileContent(disk, names, to, &to_file);
  if (!to_now) return Refusal("There is no room " + std::string(to) + " in this world.");
  RoomLinesArray from_lines = RoomLines(*from_now);
  std::string& exit = from_lines[ExitLine(direction) - 1];
  if (!TrimName(exit).empty())
    return Refusal(from_file + "'s " + ExitWord(direction) + " exit leads to " + exit +
                   " already. Nothing was written.");
  exit = to_file;
  std::string note;
  RoomLinesArray to_lines = RoomLines(*to_now);
  bool way_back = false;
  if (back && to_file != from_file) {
    std::string& other = to_lines[ExitLine(OppositeExitOf(direction)) - 1];
    auto leads = names.Find(disk, other);
    if (TrimName(other).empty()) {
      other = from_file;
      way_back = true;
    } else if (leads && *leads == from_file) {
      back = true;  // there already
    } else {
      note = "The way back was not written: " + to_file + "'s " +
             ExitWord(OppositeExit(direction)) + " exit leads to " + other + " already.";
    }
  }
  if (std::string why = WriteRoom(disk, names, from_file, RoomFile(from_lines)); !why.empty())
    return Refusal(why);
  if (way_back)
    if (std::string why = WriteRoom(disk, names, to_file, RoomFile(to_lines)); !why.empty())
      return Refusal(why);
  std::string out = "{\"connected\": ";
  AppendJson(out, from_file);
  out += ", \"to\": ";
  AppendJson(out, to_file);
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
  if (int err = ReplaceWorldFile(disk, names, "Vorlan.cfg", SettingsText(disk, names, file)))
    return Refusal(err == kChangedMeanwhile
                       ? "Vorlan.cfg was changed elsewhere meanwhile (another tab, or the "
                         "game). Nothing was written."
                       : "Vorlan.cfg could not be written (error " + std::to_string(err) + ").");
  std::string out = "{\"start\": ";
  AppendJson(out, file);
  return out + "}";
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
  if (!want.empty()) {
    WorldMap map = ReadWorldMap(disk);
    NameIndex names;
    constexpr std::size_t kMostFound = 50;
    for (std::uint32_t id = 0; id < map.Ids(); ++id) {
      if (!map.IsRoom(id) || by_name.size() + by_lines.size() >= kMostFound) continue;
      std::string file(map.File(id));
      if (Contains(UpperCase(file), want)) {
        by_name.push_back(entry(file, 0, file));
        continue;
      }
      auto content = FileContent(disk, names, file, nullptr);
      if (!content) continue;
      RoomLinesArray lines = RoomLines(*content);
      for (int n = 0; n < 12; ++n)
        if (Contains(UpperCase(lines[n]), want)) {
          by_lines.push_back(entry(file, n + 1, lines[n]));
          break;
        }
    }
  }
  std::string out = "{\"found\": [";
  by_name.insert(by_name.end(), by_lines.begin(), by_lines.end());
  for (std::size_t i = 0; i < by_name.size(); ++i) out += (i ? ", " : "") + by_name[i];
  return out + "]}";
}
