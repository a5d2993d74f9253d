// The vorlan-map command on folders on disk, in-process and as the built
// program.
#include "map/map_cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/posix_disk.h"
#include "map/map_test_helpers.h"
#include "support/test.h"
#include "vorlan_version.h"

using maptest::ExitsRoom;
using maptest::TempFolder;
using maptest::fs::path;

namespace {

struct Outcome {
  int code = -1;
  std::string out, err;
};

Outcome Map(const std::vector<std::string>& args, const std::string& dot = "dot") {
  std::ostringstream out, err;
  Outcome o;
  o.code = RunMap(args, out, err, dot);
  o.out = out.str();
  o.err = err.str();
  return o;
}

void WriteStarter(const TempFolder& folder) {
  TestWorld t;
  t.Starter();
  for (auto& [name, content] : t.disk.files) folder.Write(name, content);
}

// The built program, in the folder.
Outcome RunMapProgram(const path& dir, std::vector<std::string> args) {
  ProgramRun run;
  run.binary = VORLAN_MAP_BINARY;
  run.args = std::move(args);
  run.dir = dir;
  ProgramResult r = RunProgram(run);
  return {r.code, r.out, r.err};
}

}  // namespace

TEST(MapCliTest, HelpAndUsageErrors) {
  Outcome help = Map({"--help"});
  EXPECT_EQ(help.code, kMapClean);
  EXPECT_EQ(help.out.rfind("Usage: vorlan-map [--check [--strict] [--format=json] | --svg FILE] "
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
  EXPECT_EQ(Map({"-h", "/nonexistent"}).code, kMapClean);

  TempFolder world("w");
  const std::string dir = world.path.string();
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
      {{"--format=json", dir}, "--format=json goes with --check"},
      {{"--check", "--format=xml", dir}, "--format takes json or text"},
      {{"--check", "--format", "json", dir}, "--format takes json or text"},
  };
  for (const Case& c : cases) {
    Outcome o = Map(c.args);
    EXPECT_EQ(o.code, kMapUsage) << c.says;
    EXPECT_EQ(o.out, "") << c.says;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    // Worded as vorlan words its usage errors.
    EXPECT_NE(o.err.find("\nUsage: vorlan-map [--check"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("\nTry 'vorlan-map --help' for more information.\n"), std::string::npos)
        << o.err;
  }
}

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

TEST(MapCliTest, CheckExitCodes) {
  TempFolder clean("clean");
  clean.Write("Vorlan.cfg", "1\r\nA\r\n");
  clean.Write("A", ExitsRoom("A", {"B"}));
  clean.Write("B", ExitsRoom("B", {"", "a"}));
  // The rooms GO HOME, DAMN and PRAY go to; a world may do without Hallclos.
  for (const char* room : {"Livingrm", "Hell", "Heaven"}) clean.Write(room, ExitsRoom(room, {}));
  Outcome ok = Map({"--check", clean.path.string()});
  EXPECT_EQ(ok.code, kMapClean) << ok.out;
  // Where the next run starts is said, but is no finding.
  EXPECT_EQ(ok.out, "Saved start: A\nNo findings.\n");
  EXPECT_EQ(ok.err, "");

  TempFolder starter("starter");
  WriteStarter(starter);
  Outcome found = Map({"--check", "--", starter.path.string()});
  EXPECT_EQ(found.code, kMapFindings);
  EXPECT_NE(found.out.find("  Livingrm: south leads to \"fronhall\", which names no room\n"),
            std::string::npos);
  EXPECT_NE(found.out.find("\n9 findings.\n"), std::string::npos) << found.out;
}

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
  EXPECT_EQ(dot.out.rfind("digraph world {\n", 0), 0u);
  EXPECT_EQ(Map({"--check", dir}).code, kMapFindings);
  Outcome svg = Map({"--svg", (elsewhere.path / "m.svg").string(), dir});
  EXPECT_TRUE(svg.code == kMapClean || svg.code == kMapNotWritten) << svg.err;

  // An SVG asked for inside the world folder is refused, not written there.
  Outcome inside = Map({"--svg", (world.path / "map.svg").string(), dir});
  EXPECT_EQ(inside.code, kMapUsage);
  EXPECT_NE(inside.err.find("would be written into the world folder"), std::string::npos);
  EXPECT_EQ(maptest::Snapshot(world), before);
}

TEST(MapCliTest, SvgThroughDot) {
  TempFolder world("w");
  TempFolder elsewhere("out");
  WriteStarter(world);
  const std::string dir = world.path.string(), file = (elsewhere.path / "map.svg").string();

  Outcome none = Map({"--svg", file, dir}, "/nonexistent/dot");
  EXPECT_EQ(none.code, kMapNotWritten);
  EXPECT_NE(none.err.find("Graphviz is not installed"), std::string::npos) << none.err;
  EXPECT_NE(none.err.find(file + " was not written"), std::string::npos) << none.err;
  EXPECT_FALSE(std::filesystem::exists(file));

  Outcome failed = Map({"--svg=" + file, dir}, "false");
  EXPECT_EQ(failed.code, kMapNotWritten);
  EXPECT_NE(failed.err.find(file + " was not written: false failed with exit code 1"),
            std::string::npos)
      << failed.err;

  Outcome made = Map({"--svg", file, dir});
  if (made.code == kMapNotWritten && made.err.find("not installed") != std::string::npos)
    GTEST_SKIP() << "Graphviz is not installed";
  EXPECT_EQ(made.code, kMapClean) << made.err;
  EXPECT_EQ(made.out, "vorlan-map: wrote " + file + "\n");
  std::string svg = maptest::Slurp(file);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("fronhall"), std::string::npos);
}

TEST(MapCliTest, TheBuiltProgramMapsTheCurrentFolder) {
  TempFolder world("w");
  WriteStarter(world);
  auto before = maptest::Snapshot(world);
  Outcome check = RunMapProgram(world.path, {"--check"});
  EXPECT_EQ(check.code, kMapFindings) << check.err;
  EXPECT_EQ(check.out, Map({"--check", world.path.string()}).out);
  Outcome dot = RunMapProgram(world.path, {});
  EXPECT_EQ(dot.code, kMapClean) << dot.err;
  EXPECT_EQ(dot.out, Map({world.path.string()}).out);
  EXPECT_EQ(RunMapProgram(world.path, {"--nope"}).code, kMapUsage);
  EXPECT_EQ(maptest::Snapshot(world), before);
}
