/*
 * Plays a world's walkthroughs over its files in memory and tells the outcome as one JSON text.
 * Load first sorts the files into a memory disk, the walkthroughs and their expected transcripts;
 * then the walkthroughs are parsed and judged in the order of their names, one result object
 * apiece. The helpers append to a string the caller owns and build the JSON by hand, so the commas
 * between fields are the caller's to place. Blessed transcripts gather in a string of their own,
 * because their array follows the results.
 */
#include "tests_panel/tests_core.h"

#include <algorithm>
#include <map>
#include <optional>

#include "console/cp437.h"
#include "console/memory_disk.h"
#include "walk/play_walk.h"
#include "walk/walkthrough.h"

namespace {

constexpr std::string_view kFolder = "Tests/";
constexpr std::size_t kContext = 3;

// The text must be UTF-8 already: bytes from 0x80 up pass through unchanged, so code page 437 text
// goes through Cp437ToUtf8 first.
void Quote(std::string& out, std::string_view utf8) {
  out += '"';
  for (char ch : utf8) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20) {
      static const char* const kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

void Field(std::string& out, std::string_view name, std::string_view utf8) {
  Quote(out, name);
  out += ':';
  Quote(out, utf8);
}

void Number(std::string& out, std::string_view name, long long n) {
  Quote(out, name);
  out += ':' + std::to_string(n);
}

// Takes the half-open range from..to, cut at the last line. A start at or past the end gives an
// empty array, as when one transcript stops where the other goes on.
void Lines(std::string& out, std::string_view name, const std::vector<std::string_view>& lines,
           std::size_t from, std::size_t to) {
  Quote(out, name);
  out += ":[";
  for (std::size_t i = from; i < to && i < lines.size(); ++i) {
    if (i > from) out += ',';
    Quote(out, lines[i]);
  }
  out += ']';
}

// A name's code page 437 bytes, as numbers: JSON text holds only Unicode.
void Bytes(std::string& out, std::string_view name, std::string_view bytes) {
  Quote(out, name);
  out += ":[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    // Without the cast a byte from 0x80 up could come out negative where char is signed: 0x82 must
    // be 130, not -126.
    out += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  out += ']';
}

void Screen(std::string& out, const std::vector<std::string>& rows) {
  std::vector<std::string_view> views(rows.begin(), rows.end());
  Lines(out, "screen", views, 0, views.size());
}

std::string StepInput(const Walkthrough& w, int step) {
  return step == 0 ? "" : w.steps[static_cast<std::size_t>(step)].written;
}

int StepLine(const Walkthrough& w, int step) {
  return step == 0 ? 0 : w.steps[static_cast<std::size_t>(step)].line;
}

// The world as the terminal's folder holds it: its files at the top, and
// Tests a folder, which is no room; the walkthroughs and their expected
// transcripts by NAME.
struct Loaded {
  MemoryDisk world;
  std::map<std::string, std::string> walks, expected;
};

// A name given twice keeps its last content. Files in folders below Tests are skipped, as are
// names at the top that are not plain.
Loaded Load(const std::vector<std::pair<std::string, std::string>>& files) {
  Loaded l;
  for (const auto& [name, data] : files) {
    if (!name.starts_with(kFolder)) {
      if (IsPlainName(name)) l.world.files[name] = data;
      continue;
    }
    l.world.directories["Tests"] = true;
    std::string rest = name.substr(kFolder.size());
    if (rest.find('/') != std::string::npos) continue;
    // The length test refuses an empty NAME: ".walk" is five characters and is skipped, "a.walk"
    // is six and gives "a".
    if (rest.size() > 5 && rest.ends_with(".walk"))
      l.walks[rest.substr(0, rest.size() - 5)] = data;
    else if (rest.size() > 9 && rest.ends_with(".expected"))
      l.expected[rest.substr(0, rest.size() - 9)] = data;
  }
  return l;
}

void Problem(std::string& out, const WalkProblem& problem) {
  Field(out, "verdict", "unreadable");
  out += ",\"problem\":{";
  Number(out, "line", problem.line);
  out += ',';
  Field(out, "reason", problem.reason);
  out += '}';
}

// Opens with a comma because the verdict field stands before it in the same object.
void Failure(std::string& out, const Walkthrough& walk, const WalkFailure& f) {
  out += ",\"failure\":{";
  Number(out, "step", f.step);
  out += ',';
  Number(out, "line", f.line);
  out += ',';
  // A failure at step 0 that has a line is shown as the start line, which needs walk.start to be
  // set.
  Field(out, "input", f.step == 0 && f.line ? "start " + Cp437ToUtf8(*walk.start) : f.input);
  out += ',';
  Field(out, "check", f.check);
  out += ',';
  Number(out, "checkLine", f.check_line);
  out += ',';
  Field(out, "why", f.why);
  out += "},";
  Screen(out, f.screen);
}

// Needs v.differs_at set. It counts lines from 0 while the JSON counts from 1: for 5, "at" is 6,
// "before" holds the lines at 2 to 4, and both "expected" and "got" begin at 5 with up to three
// lines.
void Difference(std::string& out, const Walkthrough& walk, const WalkVerdict& v,
                const std::string& want) {
  auto want_lines = TextLines(want), got = TextLines(v.run.transcript);
  std::size_t at = *v.differs_at;
  out += ",\"difference\":{";
  Number(out, "step", v.differs_step);
  out += ',';
  Number(out, "line", StepLine(walk, v.differs_step));
  out += ',';
  Field(out, "input", StepInput(walk, v.differs_step));
  out += ',';
  Number(out, "at", static_cast<long long>(at) + 1);
  out += ',';
  Lines(out, "before", got, at > kContext ? at - kContext : 0, at);
  out += ',';
  Lines(out, "expected", want_lines, at, at + kContext);
  out += ',';
  Lines(out, "got", got, at, at + kContext);
  out += "},";
  Screen(out, v.screen);
}

void Blessed(std::string& blessed, const std::string& name, const std::string& transcript) {
  if (!blessed.empty()) blessed += ',';
  blessed += '{';
  Field(blessed, "name", Cp437ToUtf8(name));
  blessed += ',';
  Bytes(blessed, "key", name);
  blessed += ',';
  Field(blessed, "transcript", transcript);
  blessed += '}';
}

}  // namespace

std::string TestsRunJson(const std::vector<std::pair<std::string, std::string>>& files,
                         const std::vector<std::string>& only, bool bless) {
  Loaded l = Load(files);
  std::string out = "{\"results\":[";
  std::string blessed;
  int passed = 0, failed = 0, unreadable = 0;
  bool first = true;
  for (const auto& [name, text] : l.walks) {
    // Names are compared byte for byte; one that matches no walkthrough is passed over without an
    // error.
    if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
    if (!first) out += ',';
    first = false;
    out += '{';
    Field(out, "name", Cp437ToUtf8(name));
    out += ',';
    Bytes(out, "key", name);
    out += ',';
    Walkthrough walk;
    // An unreadable walkthrough is not played and counts as neither passed nor failed.
    if (auto problem = ParseWalkthrough(text, walk)) {
      ++unreadable;
      Problem(out, *problem);
      out += '}';
      continue;
    }
    std::optional<std::string> want;
    // When blessing, the stored transcript is left out, so a changed output can be blessed anew
    // instead of failing against the old one.
    if (auto it = l.expected.find(name); it != l.expected.end() && !bless) want = it->second;
    WalkVerdict v = JudgeWalk(l.world, walk, want);
    Field(out, "verdict", v.passed ? "ok" : "failed");
    (v.passed ? passed : failed)++;
    // A failed check goes before a difference, and either keeps the walkthrough from being
    // blessed. Reading *want relies on differs_at being set only when there was a transcript to
    // compare.
    if (const auto& f = v.run.failure)
      Failure(out, walk, *f);
    else if (v.differs_at)
      Difference(out, walk, v, *want);
    else if (bless)
      Blessed(blessed, name, v.run.transcript);
    out += '}';
  }
  out += "],\"blessed\":[" + blessed + "],";
  Number(out, "passed", passed);
  out += ',';
  Number(out, "failed", failed);
  out += ',';
  Number(out, "unreadable", unreadable);
  out += '}';
  return out;
}
