// The findings on the ways back: an exit with no exit back, and a pair of
// rooms whose exits between them are not each other's opposites.
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "map/check_internal.h"

namespace {

std::string Joined(const std::vector<int>& exits, bool opposite, const char* last) {
  std::string out;
  for (std::size_t i = 0; i < exits.size(); ++i) {
    if (i) out += i + 1 == exits.size() ? last : ", ";
    out += ExitWord(opposite ? OppositeExit(exits[i]) : exits[i]);
  }
  return out;
}

// Exits of the room that lead to the other room.
std::vector<int> ExitsTo(const std::array<std::uint32_t, 6>& from, std::uint32_t to) {
  std::vector<int> exits;
  for (int exit = 0; exit < 6; ++exit)
    if (from[exit] == to) exits.push_back(exit);
  return exits;
}

// Exits of a to b without an exit of b back the opposite way.
std::vector<int> Unmatched(const std::vector<int>& there, const std::vector<int>& back) {
  std::vector<int> out;
  for (int exit : there)
    if (std::find(back.begin(), back.end(), OppositeExit(exit)) == back.end()) out.push_back(exit);
  return out;
}

}  // namespace

namespace map_check {

void Checker::Returns() {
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

void Checker::ReturnsOf(std::uint32_t id) {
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

void Checker::Bent(std::uint32_t a, std::vector<int> there, std::uint32_t b,
                   std::vector<int> back) {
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

}  // namespace map_check
