// The findings on where links lead: names that open no room, links that
// surprise a player, the spelling notes, and the rooms the program itself
// goes to.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/text.h"
#include "map/check_internal.h"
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

// The record line a link is written on: the exit's line, else the title.
int LineOf(const Link& link) {
  return link.kind == LinkKind::kExit ? 6 + link.exit : 1;
}

// Why a TAKE answer leads where it does: the letters the title line holds
// in capitals that the item list holds too.
std::string TakeWhy(const Link& link, std::string_view title, std::string_view items) {
  using map_check::Quoted;
  std::string why = " (typing " + Quoted(link.via) + " at TAKE: ";
  if (link.via == items && (BeginsWith(items, "READ") || BeginsWith(items, "UNR")))
    return why + "the item list begins with " + (BeginsWith(items, "READ") ? "READ" : "UNR") +
           ", so TAKE turns the page)";
  std::size_t at = title.find(link.via);
  if (link.via.empty() || at == std::string_view::npos)
    return why + "the title line does not hold it, so TAKE goes to the title line's own " +
           "letters)";
  return why + "the title line holds " + Quoted(link.via) + " of the item list " + Quoted(items) +
         " in capitals, so TAKE goes to the eight characters after its first " + "letter)";
}

bool Blank(std::string_view name) {
  return TrimName(name).empty();
}

}  // namespace

namespace map_check {

void Checker::MissingTargets(std::uint32_t id) {
  const std::string file(file_);
  for (const Link& link : links_) {
    if (!link.target.empty() || link.quiet) continue;
    // A LOOK answered READ or UNR turns the page as READ and UNR do:
    // their own findings say it.
    if (link.kind == LinkKind::kLook && !link.via.empty()) continue;
    // A blank page target and one of the program's own names have
    // findings of their own.
    if (link.kind != LinkKind::kExit && link.kind != LinkKind::kTake && Blank(link.name)) continue;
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
      Add(kind, text + TakeWhy(link, map_.Line(id, 1), map_.Items(id)), file, 1);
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

void Checker::Traps(std::uint32_t id) {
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
        AddAs(up_exit ? Severity::kWarning : Severity::kProblem, FindingKind::kBlankPage,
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

void Checker::Notes(std::uint32_t id) {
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

void Checker::MissingNamed() {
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

}  // namespace map_check
