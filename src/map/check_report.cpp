// The findings written out: the text report and its JSON form.
#include <sstream>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/text.h"
#include "map/check.h"

namespace {

// Turns findings into a text report or a JSON document, both built up in one buffer that goes to a
// stream in pieces. A ReportWriter takes findings one at a time through Add and has to be closed
// with End, which adds the totals, the saved start if one was given, and whatever is still in the
// buffer. The writer only compares a finding with the one before it, so the caller must pass
// findings already grouped by kind. CheckReport and CheckJson run that sequence into a string and
// give no saved start.
std::string Quoted(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

// There is no default case, so a compiler that warns about unhandled enumerators can point at a
// newly added kind. kNamedNote leaves the switch and takes the return at the end.
const char* Heading(FindingKind kind) {
  switch (kind) {
    case FindingKind::kMissingExit:
      return "Exits to missing rooms:";
    case FindingKind::kMissingPage:
      return "Pages whose READ or UNR target is missing:";
    case FindingKind::kMissingTake:
      return "TAKE targets that name no room:";
    case FindingKind::kMissingNamed:
      return "Rooms the program goes to by itself that are missing:";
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
      return "Rooms not reachable from the start:";
    case FindingKind::kFileShape:
      return "Files that are not 12 lines or hold a line over 80 characters:";
    case FindingKind::kLongName:
      return "Names longer than 8 characters:";
    case FindingKind::kStart:
      return "Start position:";
    case FindingKind::kNextRoom:
      return "Notes: rooms where NEXTROOM ends the run:";
    case FindingKind::kSpelling:
      return "Notes: exits that find their room only in another spelling:";
    case FindingKind::kNamedNote:
      break;
  }
  return "Notes: rooms the program goes to by itself that are missing:";
}

}  // namespace

const char* SeverityWord(Severity severity) {
  switch (severity) {
    case Severity::kProblem:
      return "problem";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      break;
  }
  return "note";
}

std::string CountsText(const FindingCounts& counts) {
  if (counts.total() == 0) return "No findings.";
  // Zero is written as "no" and takes the plural, only 1 drops the "s": a single warning gives "1
  // finding: no problems, 1 warning, no notes."
  auto counted = [](std::size_t n, const char* word) {
    return (n == 0 ? std::string("no") : NumberText(static_cast<long>(n))) + " " + word +
           (n == 1 ? "" : "s");
  };
  return counted(counts.total(), "finding") + ": " + counted(counts.problems, "problem") + ", " +
         counted(counts.warnings, "warning") + ", " + counted(counts.notes, "note") + ".";
}

// Ends without a comma or closing brace, which EndJson supplies. With 1 problem, 2 warnings and 3
// notes, "errors" is 3.
std::string CountsJson(const FindingCounts& counts) {
  // "errors", as the first version counted them: all but the notes.
  return "  \"problems\": " + NumberText(static_cast<long>(counts.problems)) +
         ",\n  \"warnings\": " + NumberText(static_cast<long>(counts.warnings)) +
         ",\n  \"notes\": " + NumberText(static_cast<long>(counts.notes)) +
         ",\n  \"errors\": " + NumberText(static_cast<long>(counts.problems + counts.warnings));
}

void ReportWriter::Add(const Finding& f) {
  if (json_) return AddJson(f);
  // A heading comes before the first finding and wherever the kind changes, so alternating kinds
  // would repeat their headings. The blank line separates groups and is left out before the first.
  if (count() == 0 || f.kind != last_) {
    if (count()) buf_ += "\n";
    buf_ += Heading(f.kind);
    buf_ += "\n";
  }
  buf_ += "  ";
  buf_ += SeverityWord(f.severity);
  buf_ += ": ";
  // Finding texts hold code page 437 bytes and are converted here; headings and severity words are
  // plain ASCII and need no conversion.
  AppendUtf8(buf_, f.text);
  buf_ += "\n";
  last_ = f.kind;
  // Counting comes last, as the heading test above needs count() to be zero still on the first
  // finding.
  counts_.Add(f.severity);
  Spill(false);
}

// Below 65536 bytes the text stays in the buffer unless all is true, so End has to pass true or
// the tail of the report would never reach the stream.
void ReportWriter::Spill(bool all) {
  // A large world's report goes out in large writes, never held whole.
  if (!all && buf_.size() < (std::size_t{1} << 16)) return;
  out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
  buf_.clear();
}

void ReportWriter::End() {
  if (json_) return EndJson();
  if (count()) buf_ += "\n";
  // The line is left out when no start was given, when there is no settings file, or when its
  // position is empty. A position that opens no room is shown quoted, as it was saved.
  if (start_ && start_->settings_file && !start_->position.empty()) {
    buf_ += "Saved start: ";
    if (start_->room.empty())
      AppendUtf8(buf_, Quoted(start_->position) + " (no such room)");
    else
      AppendUtf8(buf_, start_->room);
    buf_ += "\n";
  }
  buf_ += CountsText(counts_);
  buf_ += "\n";
  Spill(true);
}

std::string CheckReport(const std::vector<Finding>& findings) {
  std::ostringstream out;
  ReportWriter writer(out, false);
  for (const Finding& f : findings) writer.Add(f);
  writer.End();
  return out.str();
}

namespace {

// AddJson writes these ids between quotes without escaping, so they must not contain quotes,
// backslashes or control characters.
const char* GroupId(FindingKind kind) {
  switch (kind) {
    case FindingKind::kMissingExit:
      return "missing-exit";
    case FindingKind::kMissingPage:
      return "missing-page";
    case FindingKind::kMissingTake:
      return "missing-take";
    case FindingKind::kMissingNamed:
      return "missing-named";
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
      return "spelling";
    case FindingKind::kNamedNote:
      break;
  }
  return "named-note";
}

}  // namespace

// Converts to UTF-8 first and escapes afterwards, so the result includes its own quotes and is
// ready to be placed in the document.
std::string JsonString(std::string_view cp437) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : Cp437ToUtf8(cp437)) {
    // Plain char may be signed; without the cast, the UTF-8 bytes from 0x80 up could compare as
    // less than 0x20 and be escaped as control characters.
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

const char* FindingHeading(FindingKind kind) {
  return Heading(kind);
}

const char* FindingGroup(FindingKind kind) {
  return GroupId(kind);
}

void ReportWriter::AddJson(const Finding& f) {
  if (count() == 0)
    buf_ += "{\n  \"format\": \"vorlan-map-check\",\n  \"version\": 1,\n  \"findings\": [";
  // The comma goes in front of every finding but the first, so the list never ends in one and
  // EndJson can simply close it.
  buf_ += count() ? ",\n    {" : "\n    {";
  // An empty room and a line of 0 mean that the finding has none, and both are written as null.
  buf_ += "\"group\": \"" + std::string(GroupId(f.kind)) + "\", " +
          "\"heading\": " + JsonString(Heading(f.kind)) + ", " + "\"severity\": \"" +
          SeverityWord(f.severity) + "\", " +
          "\"room\": " + (f.room.empty() ? std::string("null") : JsonString(f.room)) + ", " +
          "\"line\": " + (f.line ? NumberText(f.line) : std::string("null")) + ", " +
          "\"text\": " + JsonString(f.text) + "}";
  counts_.Add(f.severity);
  Spill(false);
}

void ReportWriter::EndJson() {
  // Without findings AddJson never wrote the opening of the document, so it is written here
  // together with an empty list.
  if (count() == 0)
    buf_ += "{\n  \"format\": \"vorlan-map-check\",\n  \"version\": 1,\n  \"findings\": [],\n";
  else
    buf_ += "\n  ],\n";
  if (start_) {
    buf_ += "  \"start\": {\"settings_file\": ";
    buf_ += start_->settings_file ? "true" : "false";
    buf_ += ", \"position\": ";
    // Null means that there is no settings file; a file with an empty position gives "" instead.
    buf_ += start_->settings_file ? JsonString(start_->position) : std::string("null");
    buf_ += ", \"room\": ";
    buf_ += start_->room.empty() ? std::string("null") : JsonString(start_->room);
    buf_ += "},\n";
  }
  buf_ += CountsJson(counts_) + "\n}\n";
  Spill(true);
}

std::string CheckJson(const std::vector<Finding>& findings) {
  std::ostringstream out;
  ReportWriter writer(out, true);
  for (const Finding& f : findings) writer.Add(f);
  writer.End();
  return out.str();
}
