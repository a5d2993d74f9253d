#include "map/check.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <tuple>

#include "console/cp437.h"
#include "console/text.h"
#include "world/names.h"
#include "world/own_files.h"

namespace {

std::string Quoted(const std::string& name) {
  return "\"" + name + "\"";
}

std::string LinkWords(const Link& link) {
  switch (link.kind) {
    case LinkKind::kExit:
      return std::string(ExitWord(link.exit)) + " leads to";
    case LinkKind::kRead:
      return "READ leads to";
    case LinkKind::kUnread:
      return "UNR leads to";
    case LinkKind::kLook:
      return link.via.empty() ? "LOOK leads to" : "LOOK " + link.via + " leads to";
    case LinkKind::kTake:
      return "TAKE " + link.via + " leads to";
    case LinkKind::kMarker:
      break;
  }
  return std::string("the \"") + link.marker + "\" marker names";
}

std::string Joined(const std::vector<int>& exits, bool opposite, const char* last) {
  std::string out;
  for (std::size_t i = 0; i < exits.size(); ++i) {
    if (i) out += i + 1 == exits.size() ? last : ", ";
    out += ExitWord(opposite ? OppositeExit(exits[i]) : exits[i]);
  }
  return out;
}

// The record line a link is written on: the exit's line, else the title.
int LineOf(const Link& link) {
  return link.kind == LinkKind::kExit ? 6 + link.exit : 1;
}

bool Blank(std::string_view name) {
  return TrimName(name).empty();
}

class Checker {
 public:
  Checker(const WorldMap& map, const CheckOptions& options) : map_(map), options_(options) {}

  // Kind by kind, in the report's order; within a kind, room by room in
  // the map's order, so that only one room's findings wait to be sorted
  // (bent exits, found from either room of a pair, are sorted whole).
  void Run(const FindingSink& each) {
    each_ = &each;
    for (int k = 0; k <= static_cast<int>(FindingKind::kSpelling); ++k) {
      kind_ = static_cast<FindingKind>(k);
      if (IsNote(kind_) && !options_.strict) continue;
      switch (kind_) {
        case FindingKind::kMissingExit:
        case FindingKind::kMissingPage:
        case FindingKind::kMissingTake:
          MissingTargets();
          break;
        case FindingKind::kBlankPage:
        case FindingKind::kOwnName:
        case FindingKind::kHiddenMarker:
          Traps();
          break;
        case FindingKind::kOneWay:
        case FindingKind::kBent:
          Returns();
          break;
        case FindingKind::kUnreached:
          Unreached();
          break;
        case FindingKind::kFileShape:
          FileShapes();
          break;
        case FindingKind::kLongName:
          LongNames();
          break;
        case FindingKind::kStart:
          Start();
          break;
        case FindingKind::kNextRoom:
        case FindingKind::kSpelling:
          Notes();
          break;
      }
      Flush();
    }
  }

 private:
  void Add(FindingKind kind, std::string text, std::string room = {}, int line = 0) {
    if (kind != kind_) return;
    if (kind != FindingKind::kBent && !found_.empty() && found_.back().room != room) Flush();
    found_.push_back({kind, std::move(text), std::move(room), line});
  }

  void Flush() {
    std::sort(found_.begin(), found_.end(), [](const Finding& a, const Finding& b) {
      return std::tie(a.room, a.line, a.text) < std::tie(b.room, b.line, b.text);
    });
    for (const Finding& f : found_) (*each_)(f);
    found_.clear();
  }

  void MissingTargets() {
    for (auto& [file, room] : map_.rooms) {
      for (const Link& link : room.links) {
        if (!link.target.empty()) continue;
        // A LOOK answered READ or UNR turns the page as READ and UNR do:
        // their own findings say it.
        if (link.kind == LinkKind::kLook && !link.via.empty()) continue;
        // A blank page target and one of the program's own names have
        // findings of their own.
        if (link.kind != LinkKind::kExit && link.kind != LinkKind::kTake && Blank(link.name))
          continue;
        std::string text =
            file + ": " + LinkWords(link) + " " + Quoted(link.name) + ", which names no room";
        if (link.kind == LinkKind::kExit) {
          Add(FindingKind::kMissingExit, text, file, LineOf(link));
          continue;
        }
        if (link.kind == LinkKind::kTake) {
          if (!Contains(room.lines[0], link.via))
            text += " (" + link.via +
                    " is not in the title line in capitals, so TAKE takes the line's first "
                    "eight characters)";
          Add(FindingKind::kMissingTake, text, file, 1);
          continue;
        }
        if (link.kind == LinkKind::kMarker)
          text = file + ": the \"" + std::string(1, link.marker) + "\" marker points to " +
                 Quoted(link.name) + ", which names no room (" + file +
                 " is not a page, so READ finds nothing to read there)";
        else if (!Contains(room.lines[0], std::string(1, link.marker)))
          text += std::string(" (its title line has no \"") + link.marker + "\")";
        Add(FindingKind::kMissingPage, text, file, 1);
      }
    }
  }

  // What will surprise a player though every name is spelled right.
  void Traps() {
    for (auto& [file, room] : map_.rooms) {
      const std::string& title = room.lines[0];
      bool up_exit = !room.lines[9].empty();
      for (const Link& link : room.links) {
        if (link.kind == LinkKind::kLook && !link.via.empty()) continue;  // as READ or UNR
        if (Blank(link.name) && (link.kind == LinkKind::kRead || link.kind == LinkKind::kUnread)) {
          // UNR first takes the up exit, and stays there when the page
          // opens nothing: without an up exit the next turn has no room.
          if (link.kind == LinkKind::kRead)
            Add(FindingKind::kBlankPage,
                file +
                    ": READ has no page to turn to, nothing follows the \"*\" of the "
                    "title line; READ finds nothing to read",
                file, 1);
          else
            Add(FindingKind::kBlankPage,
                file +
                    ": UNR has no page to turn to, nothing follows the \"@\" of the title line; " +
                    (up_exit ? "UNR goes up instead" : "with no up exit the run ends there"),
                file, 1);
        }
        Text20 file_name = link.name;  // what GetRoom opens
        if (!Blank(link.name) && IsKeptName(file_name))
          Add(FindingKind::kOwnName,
              file + ": " + LinkWords(link) + " " + Quoted(link.name) +
                  ", a name the program keeps for its own files; the editor refuses it",
              file, LineOf(link));
        // A TAKE of an object missing from the title line is found above.
        bool take_found = link.kind != LinkKind::kTake || Contains(title, link.via);
        if (link.kind != LinkKind::kExit && take_found &&
            (link.name.find('*') != std::string::npos || link.name.find('@') != std::string::npos))
          Add(FindingKind::kHiddenMarker,
              file + ": " + LinkWords(link) + " " + Quoted(link.name) +
                  ", which holds another marker of the title line",
              file, 1);
      }
      if (Contains(title, "DARK") && Contains(title, "LIGHT"))
        Add(FindingKind::kHiddenMarker,
            file + ": the title line holds both DARK and LIGHT; LIGHT wins, the room is never dark",
            file, 1);
    }
  }

  // Under --strict: what works but an author may not mean.
  void Notes() {
    for (auto& [file, room] : map_.rooms) {
      if (room.room_file && room.reached && room.lines[5].empty())
        Add(FindingKind::kNextRoom,
            file + ": the north exit is blank, so NEXTROOM here ends the run", file, 6);
      for (const Link& link : room.links) {
        if (link.kind != LinkKind::kExit || link.target.empty()) continue;
        Text20 file_name = link.name;
        if (file_name.str() != link.target)
          Add(FindingKind::kSpelling,
              file + ": " + ExitWord(link.exit) + " names " + Quoted(link.name) +
                  ", found only as " + std::string(link.target),
              file, LineOf(link));
      }
    }
  }

  // Exits of the room that lead to the other room.
  static std::vector<int> ExitsTo(const MapRoom& from, const std::string& to) {
    std::vector<int> exits;
    for (const Link& link : from.links)
      if (link.kind == LinkKind::kExit && link.target == to) exits.push_back(link.exit);
    return exits;
  }

  void Returns() {
    // A room that no exit leads into (Heaven, entered by PRAY) has exits
    // that are ways out; nobody expects to walk back in. The start room
    // is walked out of all the same.
    std::set<std::string> walked_into;
    for (auto& [file, room] : map_.rooms)
      for (const Link& link : room.links)
        if (link.kind == LinkKind::kExit && !link.target.empty() && link.target != file)
          walked_into.emplace(link.target);
    if (!map_.start.room.empty()) walked_into.insert(map_.start.room);

    std::set<std::pair<std::string, std::string>> pairs_done;
    for (auto& [file, room] : map_.rooms) {
      for (const Link& link : room.links) {
        if (link.kind != LinkKind::kExit || link.target.empty() || link.target == file) continue;
        const MapRoom& other = *link.to;
        std::vector<int> back = ExitsTo(other, file);
        if (back.empty()) {
          if (walked_into.count(file))
            Add(FindingKind::kOneWay,
                file + ": " + ExitWord(link.exit) + " leads to " + other.file +
                    ", but no exit of " + other.file + " leads back",
                file, LineOf(link));
          continue;
        }
        auto key = std::minmax(file, other.file);
        if (!pairs_done.insert({key.first, key.second}).second) continue;
        Bent(room, other);
      }
    }
  }

  // Exits of a to b without an exit of b back the opposite way.
  static std::vector<int> Unmatched(const std::vector<int>& there, const std::vector<int>& back) {
    std::vector<int> out;
    for (int exit : there)
      if (std::find(back.begin(), back.end(), OppositeExit(exit)) == back.end())
        out.push_back(exit);
    return out;
  }

  void Bent(const MapRoom& a, const MapRoom& b) {
    const MapRoom* from = &a;
    const MapRoom* to = &b;
    std::vector<int> there = ExitsTo(a, b.file), back = ExitsTo(b, a.file);
    std::vector<int> odd = Unmatched(there, back);
    if (odd.empty()) {
      std::swap(from, to);
      std::swap(there, back);
      odd = Unmatched(there, back);
      if (odd.empty()) return;
    }
    Add(FindingKind::kBent,
        from->file + " leads " + Joined(odd, false, " and ") + " to " + to->file + ", but " +
            to->file + " leads back " + Joined(back, false, " and ") + " (not " +
            Joined(odd, true, " or ") + ")",
        from->file, 6 + odd.front());
  }

  void Unreached() {
    for (auto& [file, room] : map_.rooms)
      if (room.room_file && !room.reached)
        Add(FindingKind::kUnreached, file + ": nothing leads here", file);
  }

  void FileShapes() {
    for (auto& [file, room] : map_.rooms) {
      if (room.read_error) {
        Add(FindingKind::kFileShape,
            file + ": reading failed part way (error " + NumberText(room.read_error) + ")", file);
        continue;
      }
      if (room.line_count > kMostLinesCounted)
        Add(FindingKind::kFileShape,
            file + ": more than " + NumberText(kMostLinesCounted) + " lines, not 12", file);
      else if (room.line_count != 12)
        Add(FindingKind::kFileShape,
            file + ": " + NumberText(room.line_count) +
                (room.line_count == 1 ? " line" : " lines") + ", not 12",
            file);
      for (auto& [line, length] : room.long_lines)
        Add(FindingKind::kFileShape,
            file + ": line " + NumberText(line) + " has " + NumberText(static_cast<long>(length)) +
                " characters, over 80",
            file, line);
    }
  }

  void LongNames() {
    for (auto& [file, room] : map_.rooms)
      if (room.room_file && file.size() > 8)
        Add(FindingKind::kLongName,
            file + ": " + NumberText(static_cast<long>(file.size())) + " characters, over 8", file);
  }

  void Start() {
    const StartRoom& start = map_.start;
    if (!start.settings_file) {
      Add(FindingKind::kStart,
          "there is no Vorlan.cfg: the next run of vorlan writes the starter world here");
      return;
    }
    if (start.counter_error)
      Add(FindingKind::kStart, "Vorlan.cfg: line 1 is no run counter, vorlan stops with error " +
                                   NumberText(start.counter_error));
    if (start.position.empty())
      Add(FindingKind::kStart,
          "Vorlan.cfg: line 2 names no start room, vorlan ends at its first turn");
    else if (start.room.empty())
      Add(FindingKind::kStart,
          "Vorlan.cfg: the start position " + Quoted(start.position) + " names no room");
  }

  const WorldMap& map_;
  const CheckOptions& options_;
  const FindingSink* each_ = nullptr;
  FindingKind kind_ = FindingKind::kMissingExit;
  std::vector<Finding> found_;
};

const char* Heading(FindingKind kind) {
  switch (kind) {
    case FindingKind::kMissingExit:
      return "Exits to missing rooms:";
    case FindingKind::kMissingPage:
      return "Pages whose READ or UNR target is missing:";
    case FindingKind::kMissingTake:
      return "TAKE targets that name no room:";
    case FindingKind::kBlankPage:
      return "Pages that turn to nothing:";
    case FindingKind::kOwnName:
      return "Names the program keeps for itself:";
    case FindingKind::kHiddenMarker:
      return "Title lines whose markers hide each other:";
    case FindingKind::kOneWay:
      return "One-way exits:";
    case FindingKind::kBent:
      return "Bent exits:";
    case FindingKind::kUnreached:
      return "Rooms nothing reaches:";
    case FindingKind::kFileShape:
      return "Files that are not 12 lines or hold a line over 80 characters:";
    case FindingKind::kLongName:
      return "Names longer than 8 characters:";
    case FindingKind::kStart:
      return "Start position:";
    case FindingKind::kNextRoom:
      return "Notes: rooms where NEXTROOM ends the run:";
    case FindingKind::kSpelling:
      break;
  }
  return "Notes: exits that find their room only in another spelling:";
}

}  // namespace

bool IsNote(FindingKind kind) {
  return kind >= FindingKind::kNextRoom;
}

void CheckWorld(const WorldMap& map, const CheckOptions& options, const FindingSink& each) {
  Checker(map, options).Run(each);
}

std::vector<Finding> CheckWorld(const WorldMap& map, const CheckOptions& options) {
  std::vector<Finding> all;
  CheckWorld(map, options, [&](const Finding& f) { all.push_back(f); });
  return all;
}

void ReportWriter::Add(const Finding& f) {
  if (json_) return AddJson(f);
  if (count_ == 0 || f.kind != last_) {
    if (count_) out_ << "\n";
    out_ << Heading(f.kind) << "\n";
  }
  out_ << "  " << Cp437ToUtf8(f.text) << "\n";
  last_ = f.kind;
  ++count_;
}

void ReportWriter::End() {
  if (json_) return EndJson();
  if (count_) out_ << "\n";
  out_ << (count_ == 0   ? std::string("No findings.")
           : count_ == 1 ? std::string("1 finding.")
                         : NumberText(static_cast<long>(count_)) + " findings.")
       << "\n";
}

std::string CheckReport(const std::vector<Finding>& findings) {
  std::ostringstream out;
  ReportWriter writer(out, false);
  for (const Finding& f : findings) writer.Add(f);
  writer.End();
  return out.str();
}

namespace {

const char* GroupId(FindingKind kind) {
  switch (kind) {
    case FindingKind::kMissingExit:
      return "missing-exit";
    case FindingKind::kMissingPage:
      return "missing-page";
    case FindingKind::kMissingTake:
      return "missing-take";
    case FindingKind::kBlankPage:
      return "blank-page";
    case FindingKind::kOwnName:
      return "own-name";
    case FindingKind::kHiddenMarker:
      return "hidden-marker";
    case FindingKind::kOneWay:
      return "one-way";
    case FindingKind::kBent:
      return "bent";
    case FindingKind::kUnreached:
      return "unreached";
    case FindingKind::kFileShape:
      return "file-shape";
    case FindingKind::kLongName:
      return "long-name";
    case FindingKind::kStart:
      return "start";
    case FindingKind::kNextRoom:
      return "nextroom";
    case FindingKind::kSpelling:
      break;
  }
  return "spelling";
}

// A JSON string of a code page 437 text.
std::string JsonString(std::string_view cp437) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : Cp437ToUtf8(cp437)) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

void ReportWriter::AddJson(const Finding& f) {
  if (count_ == 0)
    out_ << "{\n  \"format\": \"vorlan-map-check\",\n  \"version\": 1,\n  \"findings\": [";
  if (IsNote(f.kind)) ++notes_;
  out_ << (count_ ? ",\n    {" : "\n    {") << "\"group\": \"" << GroupId(f.kind) << "\", "
       << "\"heading\": " << JsonString(Heading(f.kind)) << ", "
       << "\"severity\": \"" << (IsNote(f.kind) ? "note" : "error") << "\", "
       << "\"room\": " << (f.room.empty() ? std::string("null") : JsonString(f.room)) << ", "
       << "\"line\": " << (f.line ? NumberText(f.line) : std::string("null")) << ", "
       << "\"text\": " << JsonString(f.text) << "}";
  ++count_;
}

void ReportWriter::EndJson() {
  if (count_ == 0)
    out_ << "{\n  \"format\": \"vorlan-map-check\",\n  \"version\": 1,\n  \"findings\": [],\n";
  else
    out_ << "\n  ],\n";
  out_ << "  \"errors\": " << count_ - notes_ << ",\n  \"notes\": " << notes_ << "\n}\n";
}

std::string CheckJson(const std::vector<Finding>& findings) {
  std::ostringstream out;
  ReportWriter writer(out, true);
  for (const Finding& f : findings) writer.Add(f);
  writer.End();
  return out.str();
}
