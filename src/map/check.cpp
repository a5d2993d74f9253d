#include "map/check.h"

#include <algorithm>
#include <set>

#include "console/cp437.h"
#include "console/text.h"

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
      return "LOOK leads to";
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

class Checker {
 public:
  explicit Checker(const WorldMap& map) : map_(map) {}

  std::vector<Finding> Run() {
    MissingTargets();
    Returns();
    Unreached();
    FileShapes();
    LongNames();
    Start();
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Finding& a, const Finding& b) { return a.kind < b.kind; });
    return std::move(found_);
  }

 private:
  void Add(FindingKind kind, std::string text) { found_.push_back({kind, std::move(text)}); }

  void MissingTargets() {
    for (auto& [file, room] : map_.rooms) {
      for (const Link& link : room.links) {
        if (!link.target.empty()) continue;
        std::string text =
            file + ": " + LinkWords(link) + " " + Quoted(link.name) + ", which names no room";
        if (link.kind == LinkKind::kExit) {
          Add(FindingKind::kMissingExit, text);
          continue;
        }
        if (link.kind == LinkKind::kMarker)
          text = file + ": the \"" + std::string(1, link.marker) + "\" marker points to " +
                 Quoted(link.name) + ", which names no room (" + file +
                 " is not a page, so READ finds nothing to read there)";
        else if (!Contains(room.lines[0], std::string(1, link.marker)))
          text += std::string(" (its title line has no \"") + link.marker + "\")";
        Add(FindingKind::kMissingPage, text);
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
          walked_into.insert(link.target);
    if (!map_.start.room.empty()) walked_into.insert(map_.start.room);

    std::set<std::pair<std::string, std::string>> pairs_done;
    for (auto& [file, room] : map_.rooms) {
      for (const Link& link : room.links) {
        if (link.kind != LinkKind::kExit || link.target.empty() || link.target == file) continue;
        const MapRoom& other = map_.rooms.at(link.target);
        std::vector<int> back = ExitsTo(other, file);
        if (back.empty()) {
          if (walked_into.count(file))
            Add(FindingKind::kOneWay, file + ": " + ExitWord(link.exit) + " leads to " +
                                          other.file + ", but no exit of " + other.file +
                                          " leads back");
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
    Add(FindingKind::kBent, from->file + " leads " + Joined(odd, false, " and ") + " to " +
                                to->file + ", but " + to->file + " leads back " +
                                Joined(back, false, " and ") + " (not " +
                                Joined(odd, true, " or ") + ")");
  }

  void Unreached() {
    for (auto& [file, room] : map_.rooms)
      if (room.room_file && !room.reached)
        Add(FindingKind::kUnreached, file + ": nothing leads here");
  }

  void FileShapes() {
    for (auto& [file, room] : map_.rooms) {
      if (room.read_error) {
        Add(FindingKind::kFileShape,
            file + ": reading failed part way (error " + NumberText(room.read_error) + ")");
        continue;
      }
      if (room.line_count > kMostLinesCounted)
        Add(FindingKind::kFileShape,
            file + ": more than " + NumberText(kMostLinesCounted) + " lines, not 12");
      else if (room.line_count != 12)
        Add(FindingKind::kFileShape, file + ": " + NumberText(room.line_count) +
                                         (room.line_count == 1 ? " line" : " lines") + ", not 12");
      for (auto& [line, length] : room.long_lines)
        Add(FindingKind::kFileShape, file + ": line " + NumberText(line) + " has " +
                                         NumberText(static_cast<long>(length)) +
                                         " characters, over 80");
    }
  }

  void LongNames() {
    for (auto& [file, room] : map_.rooms)
      if (room.room_file && file.size() > 8)
        Add(FindingKind::kLongName,
            file + ": " + NumberText(static_cast<long>(file.size())) + " characters, over 8");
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
  std::vector<Finding> found_;
};

const char* Heading(FindingKind kind) {
  switch (kind) {
    case FindingKind::kMissingExit:
      return "Exits to missing rooms:";
    case FindingKind::kMissingPage:
      return "Pages whose READ or UNR target is missing:";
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
      break;
  }
  return "Start position:";
}

}  // namespace

std::vector<Finding> CheckWorld(const WorldMap& map) {
  return Checker(map).Run();
}

std::string CheckReport(const std::vector<Finding>& findings) {
  std::string out;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (i == 0 || findings[i].kind != findings[i - 1].kind) {
      if (i) out += "\n";
      out += Heading(findings[i].kind);
      out += "\n";
    }
    out += "  " + Cp437ToUtf8(findings[i].text) + "\n";
  }
  if (!findings.empty()) out += "\n";
  out += findings.empty()       ? std::string("No findings.")
         : findings.size() == 1 ? std::string("1 finding.")
                                : NumberText(static_cast<long>(findings.size())) + " findings.";
  out += "\n";
  return out;
}
