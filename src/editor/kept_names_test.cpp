// The editor files no room under a name the program keeps for itself: its
// own files (in any letter case, as names match) and names holding the
// temporary-file marker, which a later write would take for its leftover.
#include <gtest/gtest.h>

#include "editor/dialogue.h"
#include "editor/editor_test_util.h"
#include "world/own_files.h"

using namespace editor_test;

namespace {

// The questions of a room from the title on, with the names typed at the
// file question one after the other.
std::vector<std::string> AnswersTryingNames(std::vector<std::string> names) {
  std::vector<std::string> all = {"A title"};
  all.insert(all.end(), names.begin(), names.end());
  for (const char* l : {"d1", "d2", "d3", "d4", "Hall", "", "", "", "", "", "dust"})
    all.push_back(l);
  return all;
}

}  // namespace

TEST(KeptNamesTest, TheRuleCoversOwnFilesInAnyCaseAndTheTemporaryMarker) {
  struct Case {
    const char* name;
    bool kept;
  } cases[] = {
      {"Vorlan.cfg", true},
      {"VORLAN.LOG", true},
      {"itemlist", true},
      {"Itemlist   ", true},
      {"vorlan.cfg", true},
      {".a.vorlan-tmp-0", true},
      {"x.vorlan-tmp-", true},
      {" Vorlan.cfg", false},
      {"Vorlan.cf", false},
      {"Itemlist2", false},
      {"vorlan-tmp-1", false},
      {"Vorlan", false},
      {"", false},
      {"Kitchen", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsKeptName(c.name), c.kept) << '"' << c.name << '"';
}

TEST(KeptNamesTest, EveryDialogueRefusesAKeptNameAndAsksAgain) {
  const std::vector<std::string> kept = {"vorlan.log", "VORLAN.CFG", "Itemlist  ",
                                         ".a.vorlan-tmp-0"};
  struct Case {
    const char* what;
    std::vector<std::string> script;  // "?" stands for the kept name
    std::vector<std::string> written;
    int refusals;
  } cases[] = {
      {"modify", Join({{"MODIFY"}, AnswersTryingNames({"?", "Study"}), {"y"}}), {"Study"}, 1},
      {"writebook", {"WRITEBOOK", "?", "Page1", "a", "b", "c", "d", "Next", "y"}, {"Page1"}, 1},
      {"justlike", {"JUSTLIKE", "m", "Cellar", "k", "?", "Copy"}, {"Copy"}, 1},
      {"nextroom, both names",
       Join({{"NEXTROOM", "m", "?", "Tower2"}, AnswersTryingNames({"?", "Gallery"}), {"y"}}),
       {"Tower2", "Gallery"},
       2},
  };
  for (const std::string& name : kept) {
    for (const Case& c : cases) {
      TestWorld t;
      SmallWorld(t);
      Settled(t, "Hall");
      t.disk.files["ITEMLIST"] = "sword\r\n\r\n";
      auto before = t.disk.files;
      std::vector<std::string> typed = c.script;
      for (std::string& l : typed)
        if (l == "?") l = name;
      Command(t, "Hall", typed);
      EXPECT_TRUE(t.con.input.empty()) << c.what << " " << name;
      EXPECT_EQ(Count(t.con.transcript, KeptNameMessage(name) + "\n"), c.refusals)
          << c.what << " " << name;
      auto after = t.disk.files;
      for (const std::string& f : c.written) EXPECT_EQ(after.erase(f), 1u) << c.what << " " << f;
      EXPECT_EQ(after, before) << c.what << " " << name;  // the own files as they were
    }
  }
}

TEST(KeptNamesTest, MakefiveRefusesABaseWhoseRoomsHoldTheMarker) {
  TestWorld t;
  SmallWorld(t);
  auto before = t.disk.files;
  Command(t, "Hall",
          Join({{"MAKEFIVE"}, AnswersTryingNames({".c.vorlan-tmp-", "Cave"}), {"y", "k"}}));
  EXPECT_EQ(Count(t.con.transcript, KeptNameMessage(".c.vorlan-tmp-") + "\n"), 1);
  for (const char* f : {"Cave1", "Cave2", "Cave3", "Cave4", "Cave5"})
    EXPECT_EQ(t.disk.files.erase(f), 1u) << f;
  EXPECT_EQ(t.disk.files, before);
}

TEST(KeptNamesTest, MakefiveTakesAnOwnFileNameAsABase) {
  // "Itemlist1" to "Itemlist5" are rooms like any other.
  TestWorld t;
  SmallWorld(t);
  t.disk.files["ITEMLIST"] = "sword\r\n\r\n";
  Command(t, "Hall", Join({{"MAKEFIVE"}, AnswersTryingNames({"Itemlist"}), {"y", "k"}}));
  EXPECT_EQ(t.disk.files.at("ITEMLIST"), "sword\r\n\r\n");
  EXPECT_EQ(t.Lines("Itemlist5")[0], "Itemlist5");
  EXPECT_EQ(Count(t.con.transcript, "for its own files"), 0);
}

TEST(KeptNamesTest, LineitemDoesNotWriteARoomOverAnOwnFile) {
  // An exit that names the log makes the log the current room.
  TestWorld t;
  SmallWorld(t);
  Settled(t, "Hall");
  auto before = t.disk.files;
  Command(t, "vorlan.log", {"LINEITEM", "k", "2", "now a room"});
  EXPECT_NE(
      t.con.transcript.find("\nVorlan keeps the name vorlan.log for its own files: not written.\n"),
      std::string::npos);
  EXPECT_EQ(t.disk.files, before);
}

TEST(KeptNamesTest, InputEndingAfterARefusedNameWritesNothing) {
  ExpectNoFileWhenCutShort({"JUSTLIKE", "m", "Cellar", "k", "Vorlan.log"});
  ExpectNoFileWhenCutShort({"WRITEBOOK", ".p.vorlan-tmp-1"});
}
