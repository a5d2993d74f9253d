#include "map/check.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "console/cp437.h"
#include "console/text.h"
#include "map/threads.h"
#include "world/names.h"
#include "world/own_files.h"

namespace {

// The rooms of the starter world, as vorlan writes it into an empty folder.
constexpr std::string_view kStarterRooms[] = {"DiningRm", "Heaven", "Hell", "Kitchen", "Livingrm"};

std::string LinkWords(const Link& link) {
  switch (link.kind) {
    case LinkKind::kExit:
      return std::string(ExitWord(link.exit)) + " leads to";
    case LinkKind::kRead:
      return "READ leads to";
    case LinkKind::kUnread:
      return "UNR leads to";
    case LinkKind::kLook:
      return link.via.empty() ? "LOOK leads to" : "LOOK " + std::string(link.via) + " leads to";
    case LinkKind::kTake:
      return TakeWords(link.via) + " leads to";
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

std::string Quoted(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

class Checker {
 public:
  Checker(const WorldMap& map, const CheckOptions& options) : map_(map), options_(options) {}

  // Kind by kind, in the report's order; within a kind, room by room in
  // the map's order, so that only one room's findings wait to be sorted
  // (bent exits, found from either room of a pair, are sorted whole).
  void Run(const FindingSink& each) {
    each_ = &each;
    for (int k = 0; k <= static_cast<int>(FindingKind::kNamedNote); ++k) {
      kind_ = static_cast<FindingKind>(k);
      if (IsNote(kind_) && !options_.strict) continue;
      switch (kind_) {
        case FindingKind::kMissingExit:
        case FindingKind::kMissingPage:
        case FindingKind::kMissingTake:
          EachRoom([](Checker& c, std::uint32_t id) { c.MissingTargets(id); });
          break;
        case FindingKind::kBlankPage:
        case FindingKind::kOwnName:
        case FindingKind::kHiddenMarker:
          EachRoom([](Checker& c, std::uint32_t id) { c.Traps(id); });
          break;
        case FindingKind::kOneWay:
        case FindingKind::kBent:
          Returns();
          break;
        case FindingKind::kUnreached:
          EachRoom([](Checker& c, std::uint32_t id) { c.Unreached(id); }, false);
          break;
        case FindingKind::kFileShape:
          EachRoom([](Checker& c, std::uint32_t id) { c.FileShapes(id); }, false);
          break;
        case FindingKind::kLongName:
          EachRoom([](Checker& c, std::uint32_t id) { c.LongNames(id); }, false);
          break;
        case FindingKind::kStart:
          Start();
          break;
        case FindingKind::kNextRoom:
        case FindingKind::kSpelling:
          EachRoom([](Checker& c, std::uint32_t id) { c.Notes(id); });
          break;
        case FindingKind::kMissingNamed:
        case FindingKind::kNamedNote:
          MissingNamed();
          break;
      }
      Flush();
    }
  }

 private:
  // Calls each for every room, with its links in links_ when links is
  // set. A large map is checked on several threads, slice by slice, each
  // slice's findings passed on in the map's order.
  template <typename F>
  void EachRoom(F each, bool links = true) {
    constexpr std::uint32_t kSlice = 1024;
    const std::uint32_t count = map_.Ids();
    auto visit = [&](Checker& c, std::uint32_t lo, std::uint32_t hi) {
      for (std::uint32_t id = lo; id < hi; ++id) {
        if (!map_.IsRoom(id)) continue;
        if (links) map_.LinksOf(id, c.links_);
        c.file_ = map_.File(id);
        each(c, id);
      }
    };
    unsigned threads = MapThreads(8);
    if (count < 4 * kSlice) threads = 1;
    if (threads == 1) return visit(*this, 0, count);
    Flush();
    // A few slices a thread at a time, so that only their findings wait.
    const std::uint32_t batch = kSlice * threads * 4;
    std::vector<std::vector<Finding>> slices(static_cast<std::size_t>(threads) * 4);
    for (std::uint32_t base = 0; base < count; base += batch) {
      std::atomic<std::uint32_t> next{0};
      std::mutex failed;
      std::exception_ptr failure;
      std::vector<Checker> workers(threads, Checker(map_, options_));
      auto run = [&](Checker& c) {
        c.kind_ = kind_;
        c.walked_into_ = walked_into_;
        try {
          for (std::uint32_t s; (s = next.fetch_add(1)) < slices.size();) {
            std::uint32_t lo = base + s * kSlice;
            if (lo >= count) break;
            c.collect_ = &slices[s];
            visit(c, lo, std::min(count, lo + kSlice));
            c.Flush();
          }
        } catch (...) {
          std::lock_guard<std::mutex> lock(failed);
          if (!failure) failure = std::current_exception();
          next = static_cast<std::uint32_t>(slices.size());
        }
      };
      OnThreads(threads, [&](unsigned i) { run(workers[i]); });
      if (failure) std::rethrow_exception(failure);
      for (auto& slice : slices) {
        for (const Finding& f : slice) (*each_)(f);
        slice.clear();
      }
      for (Checker& c : workers)
        bent_.insert(bent_.end(), std::make_move_iterator(c.bent_.begin()),
                     std::make_move_iterator(c.bent_.end()));
    }
  }

  void Add(FindingKind kind, std::string text, std::string_view room = {}, int line = 0) {
    if (kind != kind_) return;
    if (kind != FindingKind::kBent && !found_.empty() && found_.back().room != room) Flush();
    found_.push_back({kind, std::move(text), std::string(room), line});
  }

  void Flush() {
    std::sort(found_.begin(), found_.end(), [](const Finding& a, const Finding& b) {
      return std::tie(a.room, a.line, a.text) < std::tie(b.room, b.line, b.text);
    });
    if (collect_)
      collect_->insert(collect_->end(), std::make_move_iterator(found_.begin()),
                       std::make_move_iterator(found_.end()));
    else
      for (const Finding& f : found_) (*each_)(f);
    found_.clear();
  }

  void MissingTargets(std::uint32_t id) {
    const std::string file(file_);
    for (const Link& link : links_) {
      if (!link.target.empty() || link.quiet) continue;
      // A LOOK answered READ or UNR turns the page as READ and UNR do:
      // their own findings say it.
      if (link.kind == LinkKind::kLook && !link.via.empty()) continue;
      // A blank page target and one of the program's own names have
      // findings of their own.
      if (link.kind != LinkKind::kExit && link.kind != LinkKind::kTake && Blank(link.name))
        continue;
      FindingKind kind = link.kind == LinkKind::kExit   ? FindingKind::kMissingExit
                         : link.kind == LinkKind::kTake ? FindingKind::kMissingTake
                                                        : FindingKind::kMissingPage;
      if (kind != kind_) continue;
      std::string text =
          file + ": " + LinkWords(link) + " " + Quoted(link.name) + ", which names no room";
      if (link.kind == LinkKind::kExit) {
        Add(kind, text, file, LineOf(link));
        continue;
      }
      std::string_view title = map_.Line(id, 1);
      if (link.kind == LinkKind::kTake) {
        Add(kind, text, file, 1);
        continue;
      }
      if (link.kind == LinkKind::kMarker)
        text = file + ": the \"" + std::string(1, link.marker) + "\" marker points to " +
               Quoted(link.name) + ", which names no room (" + file +
               " is not a page, so READ finds nothing to read there)";
      else if (!Contains(title, std::string_view(&link.marker, 1)))
        text += std::string(" (its title line has no \"") + link.marker + "\")";
      Add(kind, text, file, 1);
    }
  }

  // What will surprise a player though every name is spelled right.
  void Traps(std::uint32_t id) {
    const std::string file(file_);
    std::string_view title = map_.Line(id, 1);
    bool up_exit = !map_.Line(id, 10).empty();
    for (const Link& link : links_) {
      if (link.kind == LinkKind::kLook && !link.via.empty()) continue;  // as READ or UNR
      if (link.quiet) continue;
      if (kind_ == FindingKind::kBlankPage && Blank(link.name) &&
          (link.kind == LinkKind::kRead || link.kind == LinkKind::kUnread)) {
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
              file + ": UNR has no page to turn to, nothing follows the \"@\" of the title line; " +
                  (up_exit ? "UNR goes up instead" : "with no up exit the run ends there"),
              file, 1);
      }
      if (kind_ == FindingKind::kOwnName) {
        Text20 file_name = link.name;  // what GetRoom opens
        if (!Blank(link.name) && IsKeptName(file_name))
          Add(FindingKind::kOwnName,
              file + ": " + LinkWords(link) + " " + Quoted(link.name) +
                  ", a name the program keeps for its own files; the editor refuses it",
              file, LineOf(link));
      }
      if (kind_ == FindingKind::kHiddenMarker) {
        if (link.kind != LinkKind::kExit && (link.name.find('*') != std::string_view::npos ||
                                             link.name.find('@') != std::string_view::npos))
          Add(FindingKind::kHiddenMarker,
              file + ": " + LinkWords(link) + " " + Quoted(link.name) +
                  ", which holds another marker of the title line",
              file, 1);
      }
    }
    if (kind_ == FindingKind::kHiddenMarker && Contains(title, "DARK") && Contains(title, "LIGHT"))
      Add(FindingKind::kHiddenMarker,
          file + ": the title line holds both DARK and LIGHT; LIGHT wins, the room is never dark",
          file, 1);
  }

  // Under --strict: what works but an author may not mean.
  void Notes(std::uint32_t id) {
    const std::string file(file_);
    if (map_.RoomFile(id) && map_.Reached(id) && map_.Line(id, 6).empty())
      Add(FindingKind::kNextRoom, file + ": the north exit is blank, so NEXTROOM here ends the run",
          file, 6);
    if (kind_ != FindingKind::kSpelling) return;
    for (const Link& link : links_) {
      if (link.kind != LinkKind::kExit || link.target.empty()) continue;
      Text20 file_name = link.name;
      if (file_name.view() != link.target)
        Add(FindingKind::kSpelling,
            file + ": " + ExitWord(link.exit) + " names " + Quoted(link.name) + ", found only as " +
                std::string(link.target),
            file, LineOf(link));
    }
  }

  // Exits of the room that lead to the other room.
  static std::vector<int> ExitsTo(const std::array<std::uint32_t, 6>& from, std::uint32_t to) {
    std::vector<int> exits;
    for (int exit = 0; exit < 6; ++exit)
      if (from[exit] == to) exits.push_back(exit);
    return exits;
  }

  // Both kinds in one pass: the bent exits wait for their turn, sorted
  // whole in any case.
  void Returns() {
    if (kind_ == FindingKind::kBent) {
      found_ = std::move(bent_);
      bent_.clear();
      return;
    }
    // A room that no exit leads into (Heaven, entered by PRAY) has exits
    // that are ways out; nobody expects to walk back in. Where the last
    // run stopped changes nothing here.
    std::vector<bool> walked_into(map_.Ids());
    for (std::uint32_t id = 0; id < map_.Ids(); ++id) {
      if (!map_.IsRoom(id)) continue;
      for (std::uint32_t to : map_.ExitTargets(id))
        if (to != kNoRoom && to != id) walked_into[to] = true;
    }
    walked_into_ = &walked_into;
    EachRoom([](Checker& c, std::uint32_t id) { c.ReturnsOf(id); }, false);
    walked_into_ = nullptr;
  }

  void ReturnsOf(std::uint32_t id) {
    std::vector<std::uint32_t> pairs_done;
    std::array<std::uint32_t, 6> exits = map_.ExitTargets(id);
    for (int exit = 0; exit < 6; ++exit) {
      std::uint32_t to = exits[exit];
      if (to == kNoRoom || to == id) continue;
      std::vector<int> back = ExitsTo(map_.ExitTargets(to), id);
      if (back.empty()) {
        if ((*walked_into_)[id]) {
          std::string file(file_), other(map_.File(to));
          Add(FindingKind::kOneWay,
              file + ": " + ExitWord(exit) + " leads to " + other + ", but no exit of " + other +
                  " leads back",
              file, 6 + exit);
        }
        continue;
      }
      // Each pair once, from the room that comes first: the one that
      // meets it first.
      if (to < id) continue;
      if (std::find(pairs_done.begin(), pairs_done.end(), to) != pairs_done.end()) continue;
      pairs_done.push_back(to);
      Bent(id, ExitsTo(exits, to), to, std::move(back));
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

  void Bent(std::uint32_t a, std::vector<int> there, std::uint32_t b, std::vector<int> back) {
    std::uint32_t from = a, to = b;
    std::vector<int> odd = Unmatched(there, back);
    if (odd.empty()) {
      std::swap(from, to);
      std::swap(there, back);
      odd = Unmatched(there, back);
      if (odd.empty()) return;
    }
    std::string from_file(map_.File(from)), to_file(map_.File(to));
    bent_.push_back({FindingKind::kBent,
                     from_file + " leads " + Joined(odd, false, " and ") + " to " + to_file +
                         ", but " + to_file + " leads back " + Joined(back, false, " and ") +
                         " (not " + Joined(odd, true, " or ") + ")",
                     from_file, 6 + odd.front()});
  }

  void Unreached(std::uint32_t id) {
    if (map_.RoomFile(id) && !map_.Reached(id))
      Add(FindingKind::kUnreached, std::string(file_) + ": nothing leads here", file_);
  }

  void FileShapes(std::uint32_t id) {
    const std::string file(file_);
    if (int error = map_.ReadError(id)) {
      Add(FindingKind::kFileShape,
          file + ": reading failed part way (error " + NumberText(error) + ")", file);
      return;
    }
    int count = map_.LineCount(id);
    if (count > kMostLinesCounted)
      Add(FindingKind::kFileShape,
          file + ": more than " + NumberText(kMostLinesCounted) + " lines, not 12", file);
    else if (count != 12)
      Add(FindingKind::kFileShape,
          file + ": " + NumberText(count) + (count == 1 ? " line" : " lines") + ", not 12", file);
    for (auto& [line, length] : map_.LongLines(id))
      Add(FindingKind::kFileShape,
          file + ": line " + NumberText(line) + " has " +
              (length >= kLongestCounted ? "at least " : "") +
              NumberText(static_cast<long>(length)) + " characters, over 80",
          file, line);
  }

  void LongNames(std::uint32_t id) {
    if (map_.RoomFile(id) && file_.size() > 8)
      Add(FindingKind::kLongName,
          std::string(file_) + ": " + NumberText(static_cast<long>(file_.size())) +
              " characters, over 8",
          file_);
  }

  // The rooms the program goes to by itself, by their first spelling, the
  // commands that go there named together. The starter world has no
  // Hallclos either: a world without it plays as meant.
  void MissingNamed() {
    std::vector<std::pair<std::string_view, std::string>> rooms;
    for (const NamedRoom& room : map_.MissingNamed()) {
      auto same = std::find_if(rooms.begin(), rooms.end(), [&](const auto& r) {
        return CompareNameKeys(r.first, room.name) == 0;
      });
      if (same == rooms.end()) {
        rooms.emplace_back(room.name, room.by);
      } else if (same->second.find(room.by) == std::string::npos) {
        same->second += " and ";
        same->second += room.by;
      }
    }
    for (const auto& [name, by] : rooms) {
      bool starter = false;
      for (std::string_view r : kStarterRooms) starter = starter || CompareNameKeys(r, name) == 0;
      bool both = by.find(" and ") != std::string::npos;
      Add(starter ? FindingKind::kMissingNamed : FindingKind::kNamedNote,
          by + (both ? " lead" : " leads") + " to " + Quoted(name) + ", which names no room" +
              (starter ? "" : " (the starter world has none either)"));
    }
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
  std::vector<Finding> bent_;                       // found with the one-way exits
  std::vector<Finding>* collect_ = nullptr;         // where a thread's findings go
  const std::vector<bool>* walked_into_ = nullptr;  // rooms an exit leads into
  std::vector<Link> links_;                         // of the room at hand
  std::string_view file_;
};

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
