// The findings on the rooms' files and on Vorlan.cfg: rooms nothing leads
// to, files not of twelve lines of at most 80 characters, names over 8
// characters, and the start position.
#include <string>

#include "console/text.h"
#include "map/check_internal.h"

namespace map_check {

// EachRoom runs this check and the two below with links off, so links_ says nothing about the room
// at hand; file_ is set.
void Checker::Unreached(std::uint32_t id) {
  if (map_.RoomFile(id) && !map_.Reached(id))
    Add(FindingKind::kUnreached, std::string(file_) + ": not reachable from the start", file_);
}

void Checker::FileShapes(std::uint32_t id) {
  const std::string file(file_);
  // After a failed read the other shape findings would judge only part of the file, so this one
  // stands alone, raised from the kind's usual warning to a problem.
  if (int error = map_.ReadError(id)) {
    AddAs(Severity::kProblem, FindingKind::kFileShape,
          file + ": reading failed part way (error " + NumberText(error) + ")", file);
    return;
  }
  // Past kMostLinesCounted the text gives only a lower bound. A count of 13 reads "13 lines, not
  // 12", and 12 adds nothing.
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
            (length >= kLongestCounted ? "at least " : "") + NumberText(static_cast<long>(length)) +
            " characters, over 80",
        file, line);
}

void Checker::LongNames(std::uint32_t id) {
  if (map_.RoomFile(id) && file_.size() > 8)
    Add(FindingKind::kLongName,
        std::string(file_) + ": " + NumberText(static_cast<long>(file_.size())) +
            " characters, over 8",
        file_);
}

// These findings name no room, so they are sorted together, by text.
void Checker::Start() {
  const StartRoom& start = map_.start;
  if (!start.settings_file) {
    Add(FindingKind::kStart,
        "there is no Vorlan.cfg: the next run of vorlan writes the starter world here");
    return;
  }
  // The player cannot begin: a problem each.
  constexpr Severity kStuck = Severity::kProblem;
  if (start.counter_error)
    AddAs(kStuck, FindingKind::kStart,
          "Vorlan.cfg: line 1 is no run counter, vorlan stops with error " +
              NumberText(start.counter_error));
  // A bad counter and a bad position can both be reported, but an empty position is not also said
  // to name no room.
  if (start.position.empty())
    AddAs(kStuck, FindingKind::kStart,
          "Vorlan.cfg: line 2 names no start room, vorlan ends at its first turn");
  else if (start.room.empty())
    AddAs(kStuck, FindingKind::kStart,
          "Vorlan.cfg: the start position " + Quoted(start.position) + " names no room");
}

}  // namespace map_check
