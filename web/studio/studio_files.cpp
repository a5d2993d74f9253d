// The studio's shared parts: its answers' JSON and the room files read
// and written by the game's rules.
#include <cstdio>
#include <memory>

#include "console/text.h"
#include "map/map_json.h"
#include "studio/studio_core.h"
#include "studio/studio_internal.h"
#include "world/own_files.h"
#include "world/room.h"
#include "world/text_file.h"
#include "world/world.h"

namespace studio_detail {

// Takes code page 437 text, not UTF-8, and shows it as it looks: byte 0x82 comes out as é.
void AppendJson(std::string& out, std::string_view cp437) {
  out += JsonString(cp437);
}

void AppendJsonBytes(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and its shifted value no index
    // into kHex.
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

void AppendList(std::string& out, const std::vector<std::string>& texts) {
  out += "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    AppendJson(out, texts[i]);
  }
  out += "]";
}

std::string Refusal(std::string_view why) {
  std::string out = "{\"error\": ";
  AppendJson(out, why);
  return out + "}";
}

// Gives the raw bytes, past any 0x1A too, as the version needs them. A name not found, a file that
// does not open and a read error all give nullopt; file, which may be null, is set to the disk's
// spelling only on success.
std::optional<std::string> FileContent(Disk& disk, NameIndex& names, std::string_view name,
                                       std::string* file) {
  auto found = names.Find(disk, name);
  if (!found) return std::nullopt;
  auto in = disk.OpenRead(*found);
  if (!in) return std::nullopt;
  std::string content;
  for (int c = in->Get(); c >= 0; c = in->Get()) content += static_cast<char>(c);
  // Get ends the loop with a negative value, so a failed read must be told from the file's end
  // here, or half a room could pass for the whole.
  if (in->error()) return std::nullopt;
  if (file) *file = *found;
  return content;
}

// Reads through the game's own reader, so long lines are cut and missing ones are empty just as in
// play. The twelfth line has its own call.
RoomLinesArray RoomLines(std::string_view content) {
  RoomLinesArray lines;
  std::unique_ptr<InFile> in = OpenInMemory(std::string(content));
  TextReader reader(*in, "GetRoom");
  for (int n = 0; n < 11; ++n) lines[n] = reader.ReadLine(kLongestLine);
  lines[11] = reader.ReadLastLine(kLongestLine);
  return lines;
}

// Goes through the game's record and writer, so a saved room has the form the game gives it.
std::string RoomFile(const RoomLinesArray& lines) {
  World w;
  for (int n = 1; n <= 12; ++n) RoomLine(w.record, n) = lines[n - 1];
  return RoomFileText(w);
}

// An empty result means saved; any other is the text for the page. With write false nothing
// touches the disk and the answer is the one for a changed file.
std::string WriteRoom(Disk& disk, NameIndex& names, std::string_view name,
                      const std::string& content, bool write) {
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

// Keeps the first line, up to CR, LF or 0x1A, as the counter and puts the room on the second; "1"
// serves when the file cannot be read.
std::string SettingsText(Disk& disk, NameIndex& names, const std::string& room) {
  std::string counter = "1";
  if (auto now = FileContent(disk, names, std::string(kSettingsFile), nullptr)) {
    std::size_t end = now->find_first_of("\r\n\x1A");
    counter = now->substr(0, end);
  }
  return CrLfLines({counter, room});
}

}  // namespace studio_detail

// Mixes in the bytes one after another, so their order counts as well as their values, and adds
// the length after a dash.
std::string ContentVersion(std::string_view content) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : content) {
    // Unsigned, so that a byte from 0x80 up changes only the low eight bits here, whether or not
    // char is signed.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  // Just enough: 16 hex digits, the dash, at most 6 digits of length thanks to the remainder, and
  // the closing zero make 24.
  char text[24];
  std::snprintf(text, sizeof text, "%016llx-%zu", static_cast<unsigned long long>(h),
                content.size() % 1000000);
  return text;
}
