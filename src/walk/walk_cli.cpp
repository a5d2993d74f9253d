/*
 * Turns the command line into walkthrough runs and an exit code. RunWalkTests parses the
 * arguments, copies the world folder into memory, and reads and parses every walkthrough into a
 * Walk before the first one plays. RunOne then judges each Walk against that same const copy,
 * prints its verdict with the failed step and screen, and under --bless stores the transcript.
 * Verdicts go to the output stream; usage mistakes and files that cannot be read go to the error
 * stream and end with exit code 2.
 */
#include "walk/walk_cli.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "console/cp437.h"
#include "console/posix/posix_disk.h"
#include "console/text.h"
#include "vorlan_version.h"
#include "walk/play_walk.h"
#include "walk/walkthrough.h"

namespace {

constexpr std::size_t kLargestFile = std::size_t{16} << 20;
constexpr int kContext = 3;  // lines shown around a transcript's first difference

// After a usage mistake RunWalkTests prints just the text up to the first line end, so the
// synopsis must stay whole on that line.
std::string Usage() {
  return "Usage: vorlan-test [--bless] [--transcript] WORLD [WALKTHROUGH...]\n"
         "Plays each walkthrough over a copy of the world folder WORLD held in memory\n"
         "(the folder is never written) and says which pass; with no walkthrough named,\n"
         "every WORLD/Tests/*.walk.\n"
         "\n"
         "  --transcript   print each run: every input as \"> INPUT\", then what it showed\n"
         "  --bless        store each passing run's transcript as NAME.expected beside\n"
         "                 its walkthrough; later runs compare with it\n"
         "  -h, --help     show this help and stop\n"
         "  --version      show the version and stop\n"
         "\n"
         "Exit status: 0 all passed, 1 any failed, 2 bad usage or an unreadable walkthrough.\n"
         "The file format: see vorlan-test(1).\n";
}

struct Options {
  bool bless = false, transcript = false, help = false, version = false;
  std::string world;
  std::vector<std::string> walks;
};

// Returns an empty string on success, else the problem to print. The first operand becomes the
// world, later ones the walkthroughs. An unknown option ends parsing at once, so "--help --fast"
// is an error although help was seen.
std::string ParseArgs(const std::vector<std::string>& args, Options& options) {
  bool options_end = false, world_given = false;
  for (const std::string& arg : args) {
    // From here on arguments starting with a dash are operands: "-- --bless" names a world folder
    // called --bless.
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && arg == "--bless") {
      options.bless = true;
    } else if (!options_end && arg == "--transcript") {
      options.transcript = true;
    } else if (!options_end && (arg == "--help" || arg == "-h")) {
      options.help = true;
    } else if (!options_end && arg == "--version") {
      options.version = true;
    } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + arg;
    } else if (!world_given) {
      options.world = arg;
      world_given = true;
    } else {
      options.walks.push_back(arg);
    }
  }
  // Help and version need no world, because RunWalkTests answers them before it opens one.
  if (!world_given && !options.help && !options.version) return "no world folder given";
  return "";
}

// A file named by a path, read through the disk of its folder.
struct PathFile {
  std::string dir, name;
  // "Tests/a.walk" splits into "Tests" and "a.walk"; a bare "a.walk" gets the folder ".". A path
  // ending in a slash leaves the name empty, which ReadFile refuses.
  explicit PathFile(const std::string& path) {
    std::filesystem::path p(path);
    dir = p.has_parent_path() ? p.parent_path().string() : ".";
    name = p.filename().string();
  }
};

// Empty when read, else why not.
std::string ReadFile(const std::string& path, std::string& data) {
  PathFile f(path);
  if (f.name.empty()) return "names a folder, not a file";
  PosixDisk disk(f.dir);
  int error = 0;
  switch (disk.ReadWhole(f.name, kLargestFile, data, error)) {
    case Disk::Whole::kNoFile:
      // RunWalkTests knows a missing .expected file by the "no such" that starts this text.
      // Reworded here alone, every walkthrough without a stored transcript would count as
      // unreadable.
      return "no such file, or not a regular file";
    case Disk::Whole::kLarger:
      return "larger than 16 MB";
    case Disk::Whole::kRead:
      break;
  }
  // Reaching this point is not yet success: a nonzero error still becomes the reason returned.
  return error ? std::strerror(error) : "";
}

// A walkthrough with the paths derived from its own. The expected text is set only when its file
// was read and --bless is off; unset, the checks alone decide.
struct Walk {
  std::string path, name, expected_path;
  Walkthrough walk;
  std::optional<std::string> expected;
};

std::string StepName(const Walkthrough& w, int step) {
  if (step == 0) return "before the first input";
  const WalkStep& s = w.steps[static_cast<std::size_t>(step)];
  return "line " + std::to_string(s.line) + ": " + (s.written.empty() ? ">" : "> " + s.written);
}

void ShowScreen(std::ostream& out, const std::vector<std::string>& rows) {
  out << "  the screen:\n";
  for (const std::string& row : rows) out << "  |" << row << "\n";
}

void ShowFailure(std::ostream& out, const Walk& w, const WalkFailure& f) {
  // Step 0 with a line but no failed check means the "start" line itself could not be followed, so
  // the start name must be set here. It is held in CP437 and is turned back into UTF-8 for
  // printing.
  if (f.step == 0 && f.line != 0 && f.check.empty())
    out << "  line " << f.line << ": start " << Cp437ToUtf8(*w.walk.start) << "\n";
  else
    out << "  " << StepName(w.walk, f.step) << "\n";
  if (!f.check.empty())
    out << "  line " << f.check_line << ": \"" << f.check << "\": " << f.why << "\n";
  else
    out << "  " << f.why << "\n";
  ShowScreen(out, f.screen);
}

// Needs both the expected text and differs_at to be set, as both are dereferenced unchecked. The
// split lines are views into the two texts, which must outlive them.
void ShowDifference(std::ostream& out, const Walk& w, const WalkVerdict& v) {
  auto want = TextLines(*w.expected), got = TextLines(v.run.transcript);
  std::size_t at = *v.differs_at;
  out << "  " << StepName(w.walk, v.differs_step) << "\n"
      << "  the transcript differs from " << w.name << ".expected at its line " << at + 1 << ":\n";
  std::size_t from = at > kContext ? at - kContext : 0;
  for (std::size_t i = from; i < at; ++i) out << "    " << got[i] << "\n";
  for (std::size_t i = at; i < want.size() && i < at + kContext; ++i)
    out << "  - " << want[i] << "\n";
  // When one text is just the beginning of the other, the shorter has no line at this index and
  // its loop prints nothing; the end marker shows which one stopped.
  if (at >= want.size()) out << "  - (the end of " << w.name << ".expected)\n";
  for (std::size_t i = at; i < got.size() && i < at + kContext; ++i)
    out << "  + " << got[i] << "\n";
  if (at >= got.size()) out << "  + (the end of the run)\n";
  ShowScreen(out, v.screen);
}

bool RunOne(std::ostream& out, const MemoryDisk& world, const Walk& w, const Options& options) {
  // Blessing stores the transcript whatever the one stored before says.
  WalkVerdict v = JudgeWalk(world, w.walk, options.bless ? std::nullopt : w.expected);
  // Printed ahead of the verdict, so a failing run shows its transcript too.
  if (options.transcript) out << v.run.transcript;
  if (v.run.failure) {
    out << "FAILED " << w.name << "\n";
    ShowFailure(out, w, *v.run.failure);
    return false;
  }
  if (v.differs_at) {
    out << "FAILED " << w.name << "\n";
    ShowDifference(out, w, v);
    return false;
  }
  // Failing runs have returned by now, so they leave the stored transcript as it was.
  if (options.bless) {
    PathFile f(w.expected_path);
    // A transcript that cannot be written makes the walkthrough count as failed, even though its
    // run passed.
    if (int error = PosixDisk(f.dir).Replace(f.name, v.run.transcript)) {
      out << "FAILED " << w.name << "\n"
          << "  " << w.expected_path << " was not written: " << std::strerror(error) << "\n";
      return false;
    }
    out << "ok " << w.name << "\n  blessed: " << w.expected_path << "\n";
    return true;
  }
  out << "ok " << w.name << "\n";
  return true;
}

}  // namespace

int RunWalkTests(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  if (std::string wrong = ParseArgs(args, options); !wrong.empty()) {
    std::string usage = Usage();
    err << "vorlan-test: " << VisibleEscapes(wrong) << "\n"
        << usage.substr(0, usage.find('\n') + 1)
        << "Try 'vorlan-test --help' for more information.\n";
    return kWalkUsage;
  }
  if (options.help || options.version) {
    out << (options.help ? Usage() : std::string("vorlan-test " VORLAN_VERSION "\n"));
    return kWalkAllPassed;
  }
  PosixDisk world_disk(options.world);
  MemoryDisk world;
  if (int error = world.CopyFrom(world_disk)) {
    err << "vorlan-test: cannot read the world folder " << VisibleEscapes(options.world) << ": "
        << std::strerror(error) << "\n";
    return kWalkUsage;
  }
  if (options.walks.empty()) {
    std::string tests = (std::filesystem::path(options.world) / "Tests").string();
    std::vector<std::string> names;
    if (PosixDisk(tests).List([&](std::string_view n) {
          // The size test leaves out a file named just ".walk".
          if (n.size() > 5 && n.ends_with(".walk")) names.emplace_back(n);
        }) == Disk::kUnlisted) {
      err << "vorlan-test: no walkthrough named, and no folder " << VisibleEscapes(tests)
          << " to take them from\n";
      return kWalkUsage;
    }
    if (names.empty()) {
      err << "vorlan-test: no walkthrough named, and none (*.walk) in " << VisibleEscapes(tests)
          << "\n";
      return kWalkUsage;
    }
    // Sorted so that the order of the report does not depend on the order of the folder's listing.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
      options.walks.push_back((std::filesystem::path(tests) / n).string());
  }
  // Every walkthrough is read before any plays: one that cannot be is a
  // mistake in the command or the file, not a verdict on the world.
  std::vector<Walk> walks;
  bool unreadable = false;
  for (const std::string& path : options.walks) {
    Walk w;
    w.path = path;
    std::filesystem::path p(path);
    // "t.walk" is called "t" and pairs with "t.expected"; "t.txt" keeps its extension and pairs
    // with "t.txt.expected".
    w.name = p.extension() == ".walk" ? p.stem().string() : p.filename().string();
    w.expected_path = (p.parent_path() / (w.name + ".expected")).string();
    std::string text;
    std::string why = ReadFile(path, text);
    // The message is printed straight after the path and a colon. The space gives "t.walk: no such
    // file", while a parse problem starts with its line number, as in "t.walk:2: not UTF-8 text".
    if (!why.empty()) why = " " + why;
    std::optional<WalkProblem> problem;
    if (why.empty() && (problem = ParseWalkthrough(text, w.walk)))
      why = std::to_string(problem->line) + ": " + problem->reason;
    // Blessing skips the old transcript, so one that is too large or unreadable cannot stop its
    // replacement.
    if (why.empty() && !options.bless) {
      std::string expected;
      std::string expected_why = ReadFile(w.expected_path, expected);
      if (expected_why.empty())
        w.expected = std::move(expected);
      else if (expected_why.rfind("no such", 0) != 0)
        why = " its " + w.name + ".expected: " + expected_why;
    }
    if (!why.empty()) {
      err << "vorlan-test: " << VisibleEscapes(path) << ":" << why << "\n";
      unreadable = true;
    }
    // An unreadable walkthrough does not end the loop, so one call reports them all; the return
    // below keeps its half-filled Walk from being played.
    walks.push_back(std::move(w));
  }
  if (unreadable) return kWalkUsage;
  int passed = 0, failed = 0;
  // The conditional picks one of the two counters itself, not its value, so the increment lands on
  // it.
  for (const Walk& w : walks) (RunOne(out, world, w, options) ? passed : failed)++;
  out << passed << " passed, " << failed << " failed\n";
  return failed ? kWalkFailed : kWalkAllPassed;
}
