// Rename room: the file under its new name, and every exit, marker and
// Vorlan.cfg position that names it rewritten.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/text.h"
#include "map/world_map.h"
#include "studio/studio_core.h"
#include "studio/studio_internal.h"
#include "world/markers.h"
#include "world/names.h"
#include "world/own_files.h"
#include "world/room_format.h"

using studio_detail::AppendJson;
using studio_detail::AppendJsonBytes;
using studio_detail::AppendList;
using studio_detail::FileContent;
using studio_detail::Refusal;
using studio_detail::RoomFile;
using studio_detail::RoomLines;
using studio_detail::RoomLinesArray;
using studio_detail::SettingsText;
using studio_detail::WriteRoom;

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
