// The checks run kind by kind in the report's order, and the order of
// the findings within a kind; the checks themselves are in check_links.cpp,
// check_exits.cpp and check_files.cpp.
#include "map/check.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "map/check_internal.h"

namespace map_check {

// Makes one pass for each kind instead of storing the whole report. A check that finds several
// kinds runs once for each of them: MissingTargets runs three times, and AddAs drops what is not
// of the current kind. The sink is kept by address, so it must last until Run returns.
void Checker::Run(const FindingSink& each) {
  each_ = &each;
  // The bound is the last enumerator; a kind added after it would not run until the bound moves
  // too.
  for (int k = 0; k <= static_cast<int>(FindingKind::kNamedNote); ++k) {
    kind_ = static_cast<FindingKind>(k);
    // What only an author at work needs (NEXTROOM, spellings, the rooms
    // the starter world lacks too): under --strict.
    if (kind_ >= FindingKind::kNextRoom && !options_.strict) continue;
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
      // The one-way pass also gathers the bent pairs, and the bent pass only hands them over, so
      // kOneWay has to come before kBent in the enum.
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
    // The last room's findings are still waiting here; left in place, they would mix with those of
    // the next kind.
    Flush();
  }
}

void Checker::AddAs(Severity severity, FindingKind kind, std::string text, std::string_view room,
                    int line) {
  if (kind != kind_) return;
  // A new room name means the former room is finished, so its findings can go out. This relies on
  // rooms being visited one after the other in the map's order.
  if (kind != FindingKind::kBent && !found_.empty() && found_.back().room != room) Flush();
  found_.push_back({kind, std::move(text), std::string(room), line, severity});
}

// A worker in EachRoom has no each_, so collect_ must be set before it flushes; its findings then
// wait in their slice until Run's own thread passes them on.
void Checker::Flush() {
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

}  // namespace map_check

Severity KindSeverity(FindingKind kind) {
  switch (kind) {
    case FindingKind::kOwnName:  // a file where a room should be
      return Severity::kProblem;
    case FindingKind::kMissingNamed:
    case FindingKind::kNextRoom:
    case FindingKind::kSpelling:
    case FindingKind::kNamedNote:
      return Severity::kNote;
    default:
      return Severity::kWarning;
  }
}

void CheckWorld(const WorldMap& map, const CheckOptions& options, const FindingSink& each) {
  map_check::Checker(map, options).Run(each);
}

// The sink is called only from the thread in Run, so the list needs no lock.
std::vector<Finding> CheckWorld(const WorldMap& map, const CheckOptions& options) {
  std::vector<Finding> all;
  CheckWorld(map, options, [&](const Finding& f) { all.push_back(f); });
  return all;
}
