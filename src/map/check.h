// What an author would want to fix in a world, found on its map.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "map/world_map.h"

// How much a finding matters, by what a player meets: a problem, where the
// player can be stuck or a file stands where a room should be; a warning,
// where the game copes (an exit to a missing room shows the room again);
// a note, where the world plays as meant (a command the program has built
// in leads to a room this world lacks).
enum class Severity { kProblem, kWarning, kNote };

// "problem", "warning" or "note".
const char* SeverityWord(Severity severity);

// In the order of the report.
enum class FindingKind {
  kMissingExit,
  kMissingPage,
  kMissingTake,
  kMissingNamed,
  kBlankPage,
  kOwnName,
  kHiddenMarker,
  kOneWay,
  kBent,
  kUnreached,
  kFileShape,
  kLongName,
  kStart,
  kNextRoom,
  kSpelling,
  kNamedNote,
};

struct Finding {
  FindingKind kind;
  std::string text;  // one line, code page 437 like the world's own texts
  std::string room;  // the room file it is about; empty for the world as a whole
  int line = 0;      // the record line (1 to 12) or the file line; 0 for none
  Severity severity = Severity::kWarning;
};

// The severity of most findings of the kind; a few findings of a kind say
// their own (an UNR that ends the run is a problem, one that goes up a
// warning).
Severity KindSeverity(FindingKind kind);

struct CheckOptions {
  // vorlan-map --check --strict: also the notes only an author at work
  // needs (the kinds from kNextRoom on); and warnings fail the check as
  // problems do.
  bool strict = false;
};

// How many findings there are of each level.
struct FindingCounts {
  std::size_t problems = 0, warnings = 0, notes = 0;
  void Add(Severity severity) {
    ++(severity == Severity::kProblem   ? problems
       : severity == Severity::kWarning ? warnings
                                        : notes);
  }
  std::size_t total() const { return problems + warnings + notes; }
};

using FindingSink = std::function<void(const Finding&)>;

// In the order of the report: by group, then by room file name, line and
// text, so that two runs over the same world give the same list. The sink
// gets them one at a time, so that a large world's report is never held
// whole.
void CheckWorld(const WorldMap& map, const CheckOptions& options, const FindingSink& each);
std::vector<Finding> CheckWorld(const WorldMap& map, const CheckOptions& options = {});

// Writes findings as they come, in the text report's form or as JSON.
class ReportWriter {
 public:
  ReportWriter(std::ostream& out, bool json) : out_(out), json_(json) {}
  void Add(const Finding& f);
  // Where the next run starts, said on a line of its own after the
  // findings (in JSON as "start"): it changes as the player plays, the
  // findings do not.
  void SavedStart(const StartRoom& start) { start_ = &start; }
  // The closing count; an empty report says so. Only then is all of it
  // written.
  void End();
  std::size_t count() const { return counts_.total(); }
  const FindingCounts& counts() const { return counts_; }

 private:
  void AddJson(const Finding& f);
  void EndJson();
  void Spill(bool all);
  std::ostream& out_;
  std::string buf_;
  const StartRoom* start_ = nullptr;
  bool json_;
  FindingCounts counts_;
  FindingKind last_ = FindingKind::kMissingExit;
};

// A kind's heading in the text report, and its group's word in JSON.
const char* FindingHeading(FindingKind kind);
const char* FindingGroup(FindingKind kind);
// "15 findings: no problems, 9 warnings, 6 notes."; "No findings."
std::string CountsText(const FindingCounts& counts);
// The counts' members of a JSON object, without a closing comma.
std::string CountsJson(const FindingCounts& counts);
// A JSON string, quotes included, of a code page 437 text.
std::string JsonString(std::string_view cp437);

// The findings grouped under their headings, UTF-8, with a closing count.
std::string CheckReport(const std::vector<Finding>& findings);

// The same findings as one JSON object (see the schema in docs/), UTF-8.
std::string CheckJson(const std::vector<Finding>& findings);
