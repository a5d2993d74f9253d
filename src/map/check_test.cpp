// The findings of --check on whole small worlds.
#include "map/check.h"

#include <gtest/gtest.h>

#include <sstream>

#include "map/map_test_helpers.h"
#include "support/test.h"
#include "world/named_rooms.h"
#include "world/names.h"

using maptest::Check;
using maptest::ExitsRoom;
using maptest::ReadOnlyDisk;
using maptest::RoomText;
using maptest::Texts;

// Runs the checker over small worlds held in memory and compares the complete result with what is
// expected. Most tests fill a disk with files, pass it to Check and compare the finding texts or
// the printed report; two give CheckReport hand-made findings or none. Lists are compared whole,
// so a finding that is missing, extra or out of order fails the test. Many of these worlds lack
// rooms the program goes to by itself, such as Hell, and the expected lists rely on Check leaving
// those findings out.
TEST(CheckTest, StarterWorld) {
  TestWorld t;
  t.Starter();
  std::vector<Finding> findings = Check(t.disk);
  // Its exits, start and GO HOME spell rooms in other letter cases
  // (diningrm, kitchen, LivingRm): none of that is a finding. Only DiningRm's
  // "*Bible" names a page, and DiningRm is no page: READ there finds nothing,
  // yet the dangling marker is what the author wants to hear about.
  // LivingRm's east exit comes back from Kitchen by its south exit. TAKE
  // E leads to "XAMPLE" and TAKE R to "OOM FOR" (Computer's letters in the
  // title's capitals), but nobody means them: no finding.
  EXPECT_EQ(
      CheckReport(findings),
      "Exits to missing rooms:\n"
      "  warning: DiningRm: north leads to \"Patio\", which names no room\n"
      "  warning: Kitchen: east leads to \"Upland\", which names no room\n"
      "  warning: Livingrm: south leads to \"fronhall\", which names no room\n"
      "  warning: Livingrm: west leads to \"desk\", which names no room\n"
      "  warning: Livingrm: up leads to \"botland\", which names no room\n"
      "\n"
      "Pages whose READ or UNR target is missing:\n"
      "  warning: DiningRm: the \"*\" marker points to \"BIBLE   \", which names no room (DiningRm "
      "is not a page, so READ finds nothing to read there)\n"
      "  warning: Heaven: LOOK leads to \" HEAVEN \", which names no room (its title line has no "
      "\"*\")\n"
      "  warning: Livingrm: LOOK leads to \" FIRST R\", which names no room (its title line has no "
      "\"*\")\n"
      "\n"
      "Bent exits:\n"
      "  warning: Kitchen leads south to Livingrm, but Livingrm leads back east (not north)\n"
      "\n"
      "9 findings: no problems, 9 warnings, no notes.\n");
}

// Hall leads north to Tower and east to Shed. Tower's south exit returns to Hall, which matters
// twice: it makes the north exit a proper two-way link, and it makes Hall a room that is walked
// into. A start room that no exit leads into may have one-way exits without a finding, as a case
// further down shows, so without Tower's exit back the Shed finding would be gone.
TEST(CheckTest, EachFaultOfAFixtureWorldIsFoundOnce) {
  ReadOnlyDisk disk;
  // The first line is the run counter and the second the start position, so everything is reached
  // from Hall or not at all.
  disk.files["Vorlan.cfg"] = "4\r\nHall\r\n";
  // The strings are the room's lines from the title on: the sixth is the north exit and the eighth
  // the east exit. The third, 90 characters long, breaks the limit of 80.
  disk.files["Hall"] =
      RoomText({"Hall", "A hall.", std::string(90, '='), "", "", "Tower", "", "Shed"});
  // ExitsRoom gives a file of the expected 12 lines, with exits in the order north, south, east,
  // west, up, down. The appended line makes it 13.
  disk.files["Tower"] = ExitsRoom("Tower", {"", "Hall"}) + "a thirteenth line\r\n";
  disk.files["Shed"] = ExitsRoom("Shed", {});  // no way back to the hall
  // No exit, marker or start position names this room, so it is unreachable. Having no exits
  // itself, it adds no other finding.
  disk.files["Orphan"] = ExitsRoom("Orphan", {});
  std::vector<Finding> findings = Check(disk);
  // Findings are ordered by kind before file name: Orphan comes ahead of Hall's long line because
  // unreached rooms precede file shapes, and within the file shapes Hall comes before Tower.
  EXPECT_EQ(Texts(findings), (std::vector<std::string>{
                                 "Hall: east leads to Shed, but no exit of Shed leads back",
                                 "Orphan: not reachable from the start",
                                 "Hall: line 3 has 90 characters, over 80",
                                 "Tower: 13 lines, not 12",
                             }));
  // The texts alone do not show which group a finding belongs to, so the kinds are compared
  // separately, in the same order.
  std::vector<FindingKind> kinds;
  kinds.reserve(findings.size());
  for (auto& f : findings) kinds.push_back(f.kind);
  EXPECT_EQ(kinds, (std::vector<FindingKind>{FindingKind::kOneWay, FindingKind::kUnreached,
                                             FindingKind::kFileShape, FindingKind::kFileShape}));
  // The two file-shape findings share one heading, and a blank line stands between groups and
  // before the totals.
  EXPECT_EQ(CheckReport(findings),
            "One-way exits:\n"
            "  warning: Hall: east leads to Shed, but no exit of Shed leads back\n"
            "\n"
            "Rooms not reachable from the start:\n"
            "  warning: Orphan: not reachable from the start\n"
            "\n"
            "Files that are not 12 lines or hold a line over 80 characters:\n"
            "  warning: Hall: line 3 has 90 characters, over 80\n"
            "  warning: Tower: 13 lines, not 12\n"
            "\n"
            "4 findings: no problems, 4 warnings, no notes.\n");
}

// Each case changes one thing about a tiny world. For a bent exit, A leads north to B, so the way
// back should be south; B returns by west and the text names both. For short files, B has 7 lines,
// the seventh being its south exit to A, so the exits still match and only the length is reported.
// The marker cases show names cut to eight characters in capitals: a page titled "Page of A"
// without markers leads to "PAGE OF ", with the blank at the end kept.
TEST(CheckTest, FindingsOfSmallWorlds) {
  // Run counter 1 and start room A, shared by the cases whose settings file is not itself under
  // test.
  const std::string start = "1\r\nA\r\n";
  struct Case {
    // Printed when the case fails, as the loop gives no other hint of which world went wrong.
    const char* what;
    // Maps a file name to its raw contents, CRLF line ends included. The keys are case-sensitive,
    // so one world can hold both "Vorlan.log" and "vorlan.LOG".
    std::map<std::string, std::string> files;
    // The full list in report order; an empty list says that the world must give no finding at
    // all.
    std::vector<std::string> findings;
  } cases[] = {
      {"exits that match both ways",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A", {"B", "", "B", "", "", "a"})},
        {"B", ExitsRoom("B", {"", "A", "", "A"})}},
       {}},
      {"a way back by another direction",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A", {"B"})},
        {"B", ExitsRoom("B", {"", "", "", "A"})}},
       {"A leads north to B, but B leads back west (not south)"}},
      {"one of two ways there has no opposite way back",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A", {"B", "", "", "", "B"})},
        {"B", ExitsRoom("B", {"", "A"})}},
       {"A leads up to B, but B leads back south (not down)"}},
      {"letter case and trailing spaces find the rooms",
       {{"Vorlan.cfg", "1\r\na  \r\n"},
        {"A", ExitsRoom("A", {"b   ", "", "", "", "", ""})},
        {"B", ExitsRoom("B", {"", "A "})}},
       {}},
      {"an exit of blanks and one with a slash",
       {{"Vorlan.cfg", start}, {"A", ExitsRoom("A", {"   ", "../A"})}},
       {"A: north leads to \"   \", which names no room",
        "A: south leads to \"../A\", which names no room"}},
      {"a room reached only by the program's own names has exits out, not corridors",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A", {})},
        {"Hallclos", ExitsRoom("Closet", {"", "", "", "", "", "A"})}},
       {}},
      {"a start room no exit leads into has exits out, wherever the last run stopped",
       {{"Vorlan.cfg", start}, {"A", ExitsRoom("A", {"B"})}, {"B", ExitsRoom("B", {})}},
       {}},
      {"a room walked into, and out one way",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A", {"B"})},
        {"B", ExitsRoom("B", {"C"})},
        {"C", ExitsRoom("C", {})}},
       {"B: north leads to C, but no exit of C leads back"}},
      {"a start that names no room leaves everything unreached",
       {{"Vorlan.cfg", "1\r\nAttic\r\n"}, {"A", ExitsRoom("A", {})}},
       {"A: not reachable from the start",
        "Vorlan.cfg: the start position \"Attic\" names no room"}},
      {"an empty start position",
       {{"Vorlan.cfg", "1\r\n"}, {"Livingrm", ExitsRoom("Living", {})}},
       {"Vorlan.cfg: line 2 names no start room, vorlan ends at its first turn"}},
      {"a counter that is no number",
       {{"Vorlan.cfg", "x1\r\nLivingrm\r\n"}, {"Livingrm", ExitsRoom("Living", {})}},
       {"Vorlan.cfg: line 1 is no run counter, vorlan stops with error 106"}},
      {"no settings file",
       {{"Livingrm", ExitsRoom("Living", {})}},
       {"there is no Vorlan.cfg: the next run of vorlan writes the starter world here"}},
      {"a long name",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A", {"Greathall2"})},
        {"Greathall2", ExitsRoom("Great", {"", "A"})}},
       {"Greathall2: 10 characters, over 8"}},
      {"short files",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A", {"B", "C"})},
        {"B", "B\r\nA room.\r\n\r\n\r\n\r\n\r\nA\r\n"},
        {"C", ""}},
       {"A: south leads to C, but no exit of C leads back", "B: 7 lines, not 12",
        "C: 0 lines, not 12"}},
      {"a book whose pages lead on and back",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A", {"P1", "", "", "", "", ""})},
        {"P1", ExitsRoom("P1 *p2        @A", {"", "A"}, "READ")},
        {"P2", ExitsRoom("P2 *Gone        @p1", {}, "Bread")}},
       {"P2: READ leads to \"GONE    \", which names no room"}},
      {"a page without the markers",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A", {"P", "", "", "", "", ""})},
        {"P", ExitsRoom("Page of A", {"", "A"}, "read me")}},
       {"P: READ leads to \"PAGE OF \", which names no room (its title line has no \"*\")",
        "P: UNR leads to \"PAGE OF \", which names no room (its title line has no \"@\")"}},
      {"markers where no command follows them",
       {{"Vorlan.cfg", start},
        // LOOK goes to the vase, as the room has an Itemlist; nothing
        // takes the player to the urn.
        {"A", ExitsRoom("A *Vase    @Nowhere", {"B"}, "vase")},
        {"B", ExitsRoom("B *Urn", {"", "A"})},
        {"Vase", ExitsRoom("Vase", {})},
        {"Urn", ExitsRoom("Urn", {})}},
       {"A: the \"@\" marker points to \"NOWHERE \", which names no room (A is not a page, "
        "so READ finds nothing to read there)",
        // V, the vase's first letter, is in the title line in capitals.
        "A: TAKE V leads to \"ASE    @\", which names no room"
        " (typing \"V\" at TAKE: the title line holds \"V\" of the item list \"VASE\" in capitals, "
        "so TAKE goes to the eight characters after its first letter)",
        "A: TAKE V leads to \"ASE    @\", which holds another marker of the title line",
        "Urn: not reachable from the start"}},
      {"the program's own files are no rooms",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A", {})},
        {"Vorlan.log", "a log\r\n"},
        {"ITEMLIST", "sword\r\n\r\n"},
        {"vorlan.LOG", "x"}},
       {}},
  };
  for (const Case& c : cases) {
    // A new disk for each case keeps files of one world from leaking into the next.
    ReadOnlyDisk disk;
    disk.files = c.files;
    // EXPECT rather than ASSERT lets the remaining cases run after a failure.
    EXPECT_EQ(Texts(Check(disk)), c.findings) << c.what;
  }
}

// With no findings the report has no heading and no blank line, only the closing sentence.
TEST(CheckTest, ReportOfACleanWorld) {
  EXPECT_EQ(CheckReport({}), "No findings.\n");
}

// Byte 0x82 is an e with acute accent in code page 437 and becomes C3 A9 in UTF-8; byte 0x01 is
// drawn as a smiling face and becomes E2 98 BA instead of passing through as a control character.
TEST(CheckTest, ReportShowsRoomTextsAsTheTerminalDoes) {
  // No severity is given here, yet the report below expects "warning", so the test also depends on
  // what a finding gets when none is set. Being alone, the finding checks the singular "1 finding"
  // and "1 warning" too.
  std::vector<Finding> findings = {
      {FindingKind::kMissingExit, "Caf\x82: north leads to \"\x01\"", "Caf\x82", 6}};
  EXPECT_EQ(CheckReport(findings),
            "Exits to missing rooms:\n  warning: Caf\xC3\xA9: north leads to \"\xE2\x98\xBA\"\n\n1 "
            "finding: no "
            "problems, 1 warning, no notes.\n");
}

// Covers links that exist but do something unexpected. In the first case P has no up exit while Q
// has one to C in the fifth place, which is why the same blank "@" gives them different texts. In
// the last, TAKE K finds the K of DARK and goes to the eight characters after it, " LIGHT K",
// while KE first matches at KEY and leaves "EY*B", a room that exists. B's LOOK takes what follows
// its "*", "C @C", padded to eight characters.
TEST(CheckTest, TrapsThatWillSurpriseAPlayer) {
  const std::string start = "1\r\nA\r\n";
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    // One link can appear more than once here: A's south exit to "Vorlan.log  " is listed as
    // naming no room, since this world has no such file, and again as a name the program keeps.
    // Kinds are not mixed, so the two entries stand apart, with the other missing targets between
    // them.
    std::vector<std::string> findings;
  } cases[] = {
      {"blank page targets: READ finds nothing, UNR without an up exit ends the run",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A", {"P", "", "Q"})},
        // TAKE READ reads the page at once; where that opens nothing the
        // player stays where TAKE sent them.
        {"P", ExitsRoom("P *        @", {"", "A"}, "READ")},
        {"Q", ExitsRoom("Q *A       @", {"", "", "", "A", "C"}, "READ")},
        {"C", ExitsRoom("C", {"", "", "", "", "", "Q"})}},
       {"P: READ has no page to turn to, nothing follows the \"*\" of the title line; READ "
        "finds nothing to read",
        "P: UNR has no page to turn to, nothing follows the \"@\" of the title line; with no "
        "up exit the run ends there",
        "Q: UNR has no page to turn to, nothing follows the \"@\" of the title line; UNR goes "
        "up instead"}},
      {"the program's own names as exits and markers",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A *ITEMLIST", {"vorlan.CFG", "Vorlan.log  ", "x.vorlan-tmp-1"})}},
       {"A: south leads to \"Vorlan.log  \", which names no room",
        "A: east leads to \"x.vorlan-tmp-1\", which names no room",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text, wrapped
        "A: the \"*\" marker points to \"ITEMLIST\", which names no room (A is not a page, so "
        "READ finds nothing to read there)",
        "A: the \"*\" marker names \"ITEMLIST\", a name the program keeps for its own files; "
        "the editor refuses it",
        "A: north leads to \"vorlan.CFG\", a name the program keeps for its own files; the "
        "editor refuses it",
        "A: south leads to \"Vorlan.log  \", a name the program keeps for its own files; the "
        "editor refuses it",
        "A: east leads to \"x.vorlan-tmp-1\", a name the program keeps for its own files; the "
        "editor refuses it",
        // The exit finds the settings file, and the player would walk into
        // it; A is walked into by nothing, so that is a way out.
        "Vorlan.cfg: 2 lines, not 12"}},
      {"markers that hide each other, DARK with LIGHT",
       {{"Vorlan.cfg", start},
        {"A", ExitsRoom("A DARK LIGHT KEY*B", {"B"}, "key")},
        {"B", ExitsRoom("B *C @C", {"", "A"}, "c")},
        {"EY*B", ExitsRoom("EY*B", {})}},
       {"B: LOOK leads to \"C @C    \", which names no room",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text, wrapped
        "B: the \"@\" marker points to \"C       \", which names no room (B is not a page, so "
        "READ finds nothing to read there)",
        // K first stands in capitals in DARK; KE, the shortest answer
        // found first at KEY, stands for KEY too.
        "A: TAKE K leads to \" LIGHT K\", which names no room"
        " (typing \"K\" at TAKE: the title line holds \"K\" of the item list \"KEY\" in capitals, "
        "so TAKE goes to the eight characters after its first letter)",
        "B: TAKE C leads to \" @C\", which names no room"
        " (typing \"C\" at TAKE: the title line holds \"C\" of the item list \"C\" in capitals, so "
        "TAKE goes to the eight characters after its first letter)",
        "A: TAKE KE leads to \"EY*B\", which holds another marker of the title line",
        "A: the title line holds both DARK and LIGHT; LIGHT wins, the room is never dark",
        "B: LOOK leads to \"C @C    \", which holds another marker of the title line",
        "B: TAKE C leads to \" @C\", which holds another marker of the title line"}},
  };
  for (const Case& c : cases) {
    ReadOnlyDisk disk;
    disk.files = c.files;
    // The comparison is on texts alone, so the severity, which differs between P and Q, is not
    // checked here.
    EXPECT_EQ(Texts(Check(disk)), c.findings) << c.what;
  }
}
