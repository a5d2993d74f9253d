// The vorlan-map command on folders on disk, in-process and as the built
// program.
#include "map/map_cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/posix/posix_disk.h"
#include "map/map_test_helpers.h"
#include "map/render.h"
#include "support/test.h"
#include "vorlan_version.h"

using maptest::ExitsRoom;
using maptest::TempFolder;
using maptest::fs::path;

namespace {

// Both ways of running the command give this, so their results can be compared. The code starts at
// -1, which is none of the command's exit codes.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Runs the command in this process with its output caught in strings. Another name for dot lets a
// test play a missing or failing Graphviz.
Outcome Map(const std::vector<std::string>& args, const std::string& dot = "dot") {
  std::ostringstream out, err;
  Outcome o;
  o.code = RunMap(args, out, err, dot);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// The starter world is built in memory and then copied file by file, since RunMap reads a folder
// on disk.
void WriteStarter(const TempFolder& folder) {
  TestWorld t;
  t.Starter();
  for (auto& [name, content] : t.disk.files) folder.Write(name, content);
}

// The built program, in the folder.
Outcome RunMapProgram(const path& dir, std::vector<std::string> args) {
  // No folder is added to the arguments: run.dir is what leads the program to the world, through
  // its default folder ".".
  ProgramRun run;
  run.binary = VORLAN_MAP_BINARY;
  run.args = std::move(args);
  run.dir = dir;
  ProgramResult r = RunProgram(run);
  return {r.code, r.out, r.err};
}

}  // namespace

// Help and version succeed, while each wrong command line gives kMapUsage, nothing on standard
// output, and a message followed by the usage line.
TEST(MapCliTest, HelpAndUsageErrors) {
  Outcome help = Map({"--help"});
  // A result of 0 from rfind with position 0 means the text starts with these words.
  EXPECT_EQ(help.code, kMapClean);
  EXPECT_EQ(help.out.rfind("Usage: vorlan-map [--check [--strict] | --svg FILE] [--format=FORMAT] "
                           "[DIR]\n",
                           0),
            0u);
  // Every option the parser takes is in the help, and the help ends with
  // the exit codes.
  for (const char* option : {"--svg FILE", "--check", "--strict", "--format=json", "-h, --help",
                             "--version", "never written", "Exit codes: 0"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  Outcome version = Map({"--version"});
  EXPECT_EQ(version.code, kMapClean);
  EXPECT_EQ(version.out, "vorlan-map " VORLAN_VERSION "\n");
  EXPECT_EQ(version.err, "");
  // The folder does not exist, so this passes only if help is answered before the folder is
  // tested.
  EXPECT_EQ(Map({"-h", "/nonexistent"}).code, kMapClean);

  // A folder that can be read, so that the refusals below come from the arguments.
  TempFolder world("w");
  const std::string dir = world.path.string();
  // The arguments and a piece of the message they must bring. The /tmp names are refused before a
  // file is made of them.
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x", dir}, "unknown option -x"},
      {{dir, dir}, "only one folder"},
      {{"--svg"}, "--svg needs the name of the file to write"},
      {{"--svg=", dir}, "--svg needs the name of the file to write"},
      {{"--check", "--svg", "/tmp/x.svg", dir}, "cannot be used together"},
      {{"--strict", dir}, "--strict goes with --check"},
      {{"--check", "--format=png", dir}, "--format=png is a picture's format"},
      {{"--format=json", "--svg", "/tmp/m.svg", dir}, "cannot be used together"},
      {{"--check", "--format=xml", dir}, "--format takes json, text, svg, png or pdf"},
      {{"--check", "--format", "json", dir}, "--format takes json, text, svg, png or pdf"},
      {{"--svg", "/tmp/map.xyz", dir}, "cannot tell which picture to write from the name"},
      {{"-o", "/tmp/map", dir}, "end it in .svg, .png or .pdf"},
  };
  for (const Case& c : cases) {
    Outcome o = Map(c.args);
    EXPECT_EQ(o.code, kMapUsage) << c.says;
    EXPECT_EQ(o.out, "") << c.says;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    // Worded as vorlan words its usage errors.
    EXPECT_NE(o.err.find("\nUsage: vorlan-map [--check"), std::string::npos) << o.err;
    // The line breaks at both ends show that the hint stands on a line of its own.
    EXPECT_NE(o.err.find("\nTry 'vorlan-map --help' for more information.\n"), std::string::npos)
        << o.err;
  }
}

// A folder that is not there and a plain file in a folder's place are refused alike, with the path
// in the message.
TEST(MapCliTest, AFolderThatCannotBeReadIsAUsageError) {
  TempFolder world("w");
  world.Write("Room", ExitsRoom("Room", {}));
  for (const path& dir : {world.path / "missing", world.path / "Room"}) {
    Outcome o = Map({"--check", dir.string()});
    EXPECT_EQ(o.code, kMapUsage) << dir;
    EXPECT_NE(o.err.find("vorlan-map: cannot read the folder " + dir.string()), std::string::npos)
        << o.err;
    EXPECT_EQ(o.out, "");
  }
}

// Goes from a world without findings through warnings, problems and notes, and checks the exit
// code of each with the words of its report.
TEST(MapCliTest, CheckExitCodes) {
  TempFolder clean("clean");
  clean.Write("Vorlan.cfg", "1\r\nA\r\n");
  clean.Write("A", ExitsRoom("A", {"B"}));
  // B's south says "a" while the file is called "A". The report must still be empty, so a
  // difference in case is no finding.
  clean.Write("B", ExitsRoom("B", {"", "a"}));
  // The rooms GO HOME, DAMN and PRAY go to; a world may do without Hallclos.
  for (const char* room : {"Livingrm", "Hell", "Heaven"}) clean.Write(room, ExitsRoom(room, {}));
  Outcome ok = Map({"--check", clean.path.string()});
  EXPECT_EQ(ok.code, kMapClean) << ok.out;
  // Where the next run starts is said, but is no finding.
  EXPECT_EQ(ok.out, "Saved start: A\nNo findings.\n");
  EXPECT_EQ(ok.err, "");

  // The starter world has warnings, no problem: the check passes, and
  // fails only under --strict.
  TempFolder starter("starter");
  WriteStarter(starter);
  // The "--" also tests that a folder is still taken after the options have ended.
  Outcome found = Map({"--check", "--", starter.path.string()});
  EXPECT_EQ(found.code, kMapClean) << found.out;
  EXPECT_NE(
      found.out.find("  warning: Livingrm: south leads to \"fronhall\", which names no room\n"),
      std::string::npos);
  // The line break in front pins the number: without it "19 findings" would match too.
  EXPECT_NE(found.out.find("\n9 findings: no problems, 9 warnings, no notes.\n"), std::string::npos)
      << found.out;
  // The same folder as before: its 9 warnings now turn the code from 0 to 1.
  Outcome strict = Map({"--check", "--strict", starter.path.string()});
  EXPECT_EQ(strict.code, kMapFindings);
  EXPECT_NE(strict.out.find("  note: XYZZY leads to \"Hallclos\""), std::string::npos);

  // Each level by what a player meets: a problem fails the check, with or
  // without --strict; a warning only under it; a note never.
  struct Case {
    // A room text to write as A, the level its finding must have, and the exit codes without and
    // with --strict.
    const char* what;
    std::string room;  // the start room A
    std::string level;
    int code, strict_code;
  } cases[] = {
      {"an exit to one of the program's own files", ExitsRoom("A", {"Vorlan.log"}), "problem",
       kMapFindings, kMapFindings},
      {"UNR to nothing, with no up exit: the run ends", ExitsRoom("A @", {}, "READ"), "problem",
       kMapFindings, kMapFindings},
      {"an exit to a missing room", ExitsRoom("A", {"Gone"}), "warning", kMapClean, kMapFindings},
      {"UNR to nothing goes up instead", ExitsRoom("A @", {"", "", "", "", "A"}, "READ"), "warning",
       kMapClean, kMapFindings},
  };
  for (const Case& c : cases) {
    TempFolder world("levels");
    world.Write("Vorlan.cfg", "1\r\nA\r\n");
    world.Write("A", c.room);
    // With these three rooms there, the notes about GO HOME, DAMN and PRAY stay out of the report.
    for (const char* room : {"Livingrm", "Hell", "Heaven"}) world.Write(room, ExitsRoom(room, {}));
    Outcome plain = Map({"--check", world.path.string()});
    EXPECT_EQ(plain.code, c.code) << c.what << "\n" << plain.out;
    // The level and the room are matched together, so a finding of that level about another room
    // does not count.
    EXPECT_NE(plain.out.find("  " + c.level + ": A: "), std::string::npos) << c.what << plain.out;
    EXPECT_EQ(Map({"--check", "--strict", world.path.string()}).code, c.strict_code) << c.what;
  }
  // Without the rooms GO HOME, DAMN and PRAY go to: notes, the check passes.
  TempFolder bare("bare");
  bare.Write("Vorlan.cfg", "1\r\nA\r\n");
  // A has no exits, which leaves the rooms the program names itself as the source of the findings.
  bare.Write("A", ExitsRoom("A", {}));
  Outcome notes = Map({"--check", bare.path.string()});
  EXPECT_EQ(notes.code, kMapClean) << notes.out;
  EXPECT_NE(notes.out.find("  note: GO HOME leads to \"Livingrm\", which names no room\n"),
            std::string::npos)
      << notes.out;
}

// Runs each kind of output against one folder and compares its contents before and after.
TEST(MapCliTest, TheWorldFolderIsNeverWritten) {
  TempFolder world("w");
  TempFolder elsewhere("out");
  WriteStarter(world);
  world.Write("Hall", ExitsRoom("Hall", {"Livingrm"}));
  std::filesystem::remove(world.path / "Vorlan.cfg");  // vorlan would build the starter world
  auto before = maptest::Snapshot(world);
  const std::string dir = world.path.string();
  Outcome dot = Map({dir});
  EXPECT_EQ(dot.code, kMapClean);
  // The map is drawn even though no Vorlan.cfg says where to start.
  EXPECT_EQ(dot.out.rfind("digraph world {\n", 0), 0u);
  EXPECT_EQ(Map({"--check", "--strict", dir}).code, kMapFindings);
  Outcome svg = Map({"--svg", (elsewhere.path / "m.svg").string(), dir});
  // Either code will do, as Graphviz may not be installed; what matters here is that the world
  // stays as it was.
  EXPECT_TRUE(svg.code == kMapClean || svg.code == kMapNotWritten) << svg.err;

  // An SVG asked for inside the world folder is refused, not written there.
  Outcome inside = Map({"--svg", (world.path / "map.svg").string(), dir});
  // A usage error, not kMapNotWritten: the name is refused before the world is read or anything is
  // drawn.
  EXPECT_EQ(inside.code, kMapUsage);
  EXPECT_NE(inside.err.find("it would be written into the world folder"), std::string::npos)
      << inside.err;
  // One comparison at the end covers all the runs above, the refused one included.
  EXPECT_EQ(maptest::Snapshot(world), before);
}

// Takes the three results of RenderDot in turn: no program, a program that fails, and a picture
// drawn.
TEST(MapCliTest, SvgThroughDot) {
  TempFolder world("w");
  TempFolder elsewhere("out");
  WriteStarter(world);
  const std::string dir = world.path.string(), file = (elsewhere.path / "map.svg").string();

  Outcome none = Map({"--svg", file, dir}, "/nonexistent/dot");
  EXPECT_EQ(none.code, kMapNotWritten);
  EXPECT_NE(none.err.find("Graphviz is not installed"), std::string::npos) << none.err;
  EXPECT_NE(none.err.find(file + " was not written"), std::string::npos) << none.err;
  // The name was already handed to MapFile when the program turned out to be missing, so this
  // shows that no empty file is left behind.
  EXPECT_FALSE(std::filesystem::exists(file));

  // The standard command false draws nothing and ends with code 1; the message carries its name
  // because it stands in dot's place.
  Outcome failed = Map({"--svg=" + file, dir}, "false");
  EXPECT_EQ(failed.code, kMapNotWritten);
  EXPECT_NE(failed.err.find(file + " was not written: Graphviz's false could not draw the map (it "
                                   "ended with exit code 1)"),
            std::string::npos)
      << failed.err;

  Outcome made = Map({"--svg", file, dir});
  // Skipping only here lets the two failures above be tested on a machine without Graphviz as
  // well.
  if (made.code == kMapNotWritten && made.err.find("not installed") != std::string::npos)
    GTEST_SKIP() << "Graphviz is not installed";
  EXPECT_EQ(made.code, kMapClean) << made.err;
  EXPECT_EQ(made.out, "vorlan-map: wrote " + file + "\n");
  std::string svg = maptest::Slurp(file);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  // The starter world has no such room; Livingrm's south exit names it. Finding it shows that
  // missing rooms are drawn too.
  EXPECT_NE(svg.find("fronhall"), std::string::npos);
}

// The program finds the world through its current folder, while Map is given the full path. Equal
// output shows that main passes the arguments on rightly and that the path does not get into the
// text.
TEST(MapCliTest, TheBuiltProgramMapsTheCurrentFolder) {
  TempFolder world("w");
  WriteStarter(world);
  auto before = maptest::Snapshot(world);
  Outcome check = RunMapProgram(world.path, {"--check"});
  EXPECT_EQ(check.code, kMapClean) << check.err;  // the starter world has no problem
  EXPECT_EQ(check.out, Map({"--check", world.path.string()}).out);
  Outcome dot = RunMapProgram(world.path, {});
  EXPECT_EQ(dot.code, kMapClean) << dot.err;
  EXPECT_EQ(dot.out, Map({world.path.string()}).out);
  EXPECT_EQ(RunMapProgram(world.path, {"--nope"}).code, kMapUsage);
  EXPECT_EQ(maptest::Snapshot(world), before);
}

// The picture's format follows the file's name, or --format; what Graphviz
// or the disk refuses is said in our words with the file's name.
TEST(MapCliTest, PicturesInTheFormatTheirNameSays) {
  TempFolder world("w");
  TempFolder elsewhere("out");
  WriteStarter(world);
  const std::string dir = world.path.string();
  std::string probe;
  // A small graph is drawn first to see whether Graphviz is there. Only a missing program skips
  // the test; any other failure goes on and shows up below.
  if (RenderDot("digraph{}", "svg", probe).result == RenderResult::kNoProgram)
    GTEST_SKIP() << "Graphviz is not installed";
  // The file's name is added after args, so each list must end in an option that takes a name.
  // starts holds the first bytes of the format expected, as when --format=png wins over the name
  // map.svg.
  struct Case {
    std::vector<std::string> args;
    const char* file;
    std::string starts;
  } cases[] = {
      {{"--svg"}, "map.svg", "<?xml"},
      {{"--svg"}, "MAP.PNG", "\x89PNG"},
      {{"-o"}, "map.pdf", "%PDF"},
      {{"--format=png", "--svg"}, "map.svg", "\x89PNG"},
      {{"--format=pdf", "--output"}, "map", "%PDF"},
  };
  for (const Case& c : cases) {
    std::string file = (elsewhere.path / c.file).string();
    std::vector<std::string> args = c.args;
    args.push_back(file);
    args.push_back(dir);
    Outcome o = Map(args);
    EXPECT_EQ(o.code, kMapClean) << c.file << ": " << o.err;
    // The first bytes tell what was really written, whatever the file is called.
    EXPECT_EQ(maptest::Slurp(file).rfind(c.starts, 0), 0u) << c.file;
    // map.svg is used by two cases; without this the second would find the first one's picture in
    // its place.
    std::filesystem::remove(file);
  }
  // Without a file, the picture goes to standard output.
  Outcome out = Map({"--format=png", dir});
  EXPECT_EQ(out.code, kMapClean) << out.err;
  // The picture must begin with the first byte of the output, with no message before it.
  EXPECT_EQ(out.out.rfind("\x89PNG", 0), 0u);

  // An unknown extension is refused before anything is made.
  Outcome xyz = Map({"--svg", (elsewhere.path / "map.xyz").string(), dir});
  EXPECT_EQ(xyz.code, kMapUsage);
  // The name is refused while the arguments are parsed, before MapFile sees it.
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path / "map.xyz"));

  // A full disk, in our words.
  Outcome full = Map({"--svg", "/dev/full", "--format=svg", dir});
  EXPECT_EQ(full.code, kMapNotWritten);
  EXPECT_EQ(full.err, "vorlan-map: /dev/full was not written: No space left on device\n");
  // Graphviz failing: our words, not dot's.
  Outcome failed = Map({"--svg", (elsewhere.path / "f.svg").string(), dir}, "false");
  EXPECT_EQ(failed.code, kMapNotWritten);
  EXPECT_EQ(failed.err.find("gvwrite"), std::string::npos);
  // Nothing was drawn, so no file may remain, though its name had been accepted.
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path / "f.svg"));
}

// Whatever kind of link FILE is, the world's rooms stay as they were and no
// file appears in the world.
TEST(MapCliTest, TheMapIsNeverWrittenThroughALink) {
  TempFolder world("w");
  TempFolder elsewhere("out");
  WriteStarter(world);
  const std::string dir = world.path.string();
  namespace fs = std::filesystem;
  const path out = elsewhere.path;
  // Leads to a room that exists: writing through it would replace the Kitchen.
  fs::create_symlink(world.path / "Kitchen", out / "sym.svg");
  // Leads to a name the world does not have: writing through it would create a new file there.
  fs::create_symlink(world.path / "New.svg", out / "dangling.svg");
  // A hard link is an ordinary file to look at; what gives it away is that the file has more than
  // one name.
  fs::create_hard_link(world.path / "Hell", out / "hard.svg");
  // Makes the world reachable by a path that does not look like the world's own.
  fs::create_directory_symlink(world.path, out / "worldlink");
  fs::create_directory(out / "folder.svg");
  auto before = maptest::Snapshot(world);
  struct Case {
    path file;
    const char* says;
  } cases[] = {
      {out / "sym.svg", "it is a link"},
      {out / "dangling.svg", "it is a link"},
      {out / "hard.svg", "the file has other names (hard links)"},
      {out / "worldlink" / "m.svg", "it would be written into the world folder"},
      {world.path / "." / "m.svg", "it would be written into the world folder"},
      {out / "folder.svg", "it is a folder"},
  };
  for (const Case& c : cases) {
    Outcome o = Map({"--svg", c.file.string(), dir});
    EXPECT_EQ(o.code, kMapUsage) << c.file;
    // The reason is matched right behind the name, so each case must be refused for its own cause
    // and not for another's.
    EXPECT_NE(o.err.find(c.file.string() + " was not written: " + c.says), std::string::npos)
        << o.err;
    EXPECT_EQ(o.out, "");
  }
  EXPECT_EQ(maptest::Snapshot(world), before);
  EXPECT_FALSE(fs::exists(world.path / "New.svg"));
  // The link is still a link, so it was not swapped for a picture either.
  EXPECT_TRUE(fs::is_symlink(out / "sym.svg"));
}
