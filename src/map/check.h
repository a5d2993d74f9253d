// What an author would want to fix in a world, found on its map.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "map/world_map.h"

// In the order of the report. The kinds from kNextRoom on are notes: the
// world plays as meant, but an author may want to know.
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
};

bool IsNote(FindingKind kind);

struct CheckOptions {
  bool strict = false;  // the notes too; without it they are left out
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
  std::size_t count() const { return count_; }

 private:
  void AddJson(const Finding& f);
  void EndJson();
  void Spill(bool all);
  std::ostream& out_;
  std::string buf_;
  const StartRoom* start_ = nullptr;
  bool json_;
  std::size_t count_ = 0, notes_ = 0;
  FindingKind last_ = FindingKind::kMissingExit;
};

// A kind's heading in the text report, and its group's word in JSON.
const char* FindingHeading(FindingKind kind);
const char* FindingGroup(FindingKind kind);
// A JSON string, quotes included, of a code page 437 text.
std::string JsonString(std::string_view cp437);

// The findings grouped under their headings, UTF-8, with a closing count.
std::string CheckReport(const std::vector<Finding>& findings);

// The same findings as one JSON object (see the schema in docs/), UTF-8.
std::string CheckJson(const std::vector<Finding>& findings);
