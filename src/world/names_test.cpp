#include "world/names.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/posix/posix_disk.h"
#include "console/text.h"
#include "support/mem_disk.h"
#include "support/test.h"

namespace {

// Counts the scans of the folder, so a test can tell a lookup answered
// from the index from one that listed the folder again.
class CountingDisk : public MemDisk {
 public:
  using MemDisk::List;
  std::uint64_t List(const std::function<void(std::string_view name)>& each) override {
    ++scans;
    if (!reversed) return MemDisk::List(each);
    std::vector<std::string> names;
    std::uint64_t stamp = MemDisk::List([&](std::string_view n) { names.emplace_back(n); });
    for (auto n = names.rbegin(); n != names.rend(); ++n) each(*n);
    return stamp;
  }
  int scans = 0;
  bool reversed = false;
};

class NameIndexTest : public ::testing::Test {
 protected:
  void Files(std::initializer_list<const char*> names) {
    for (const char* n : names) disk.files[n] = "x\r\n";
  }
  std::string Find(std::string_view name) { return index.Find(disk, name).value_or("<none>"); }

  CountingDisk disk;
  NameIndex index;
};

}  // namespace

TEST_F(NameIndexTest, FindsTheSpellingOnDisk) {
  Files({"Kitchen", "KITCHEN", "kitchen", "DiningRm", "Vorlan.cfg", "ITEMLIST", "dININGRM",
         "diningRM", "Attic  ", "Caf\x82", "a b"});
  disk.directories["Cellar"] = true;
  struct Case {
    const char* asked;
    const char* found;
  } cases[] = {
      {"Kitchen", "Kitchen"},      // the exact spelling wins over the others
      {"kitchen", "kitchen"},      //
      {"KITCHEN ", "KITCHEN"},     // trailing spaces are not part of a name
      {"KiTcHeN", "KITCHEN"},      // else the first in byte order
      {"diningrm", "DiningRm"},    // "DiningRm" < "dININGRM" < "diningRM"
      {"DININGRM  ", "DiningRm"},  //
      {"Itemlist", "ITEMLIST"},    //
      {"vorlan.CFG", "Vorlan.cfg"},
      {"attic", "Attic  "},  // a name written with trailing spaces
      {"ATTIC   ", "Attic  "},
      {"cellar", "Cellar"},      // a directory is an entry too; opening it fails later
      {"CAF\x82", "Caf\x82"},    // only a to z change case
      {"CAF\x90", "<none>"},     // code page 437 letters do not
      {"A B", "a b"},            // inner spaces count
      {"AB", "<none>"},          //
      {"Kitche", "<none>"},      // no prefix matches
      {"Kitchens", "<none>"},    //
      {"        ", "<none>"},    // spaces only name nothing
      {"", "<none>"},            //
      {"../Kitchen", "<none>"},  // nothing outside the folder
      {"..", "<none>"},
  };
  // Answered on disk before the index is needed, and from the index after.
  for (bool indexed : {false, true}) {
    for (const Case& c : cases) {
      if (indexed)
        index.Find(disk, "not-there");
      else
        index.Forget();
      EXPECT_EQ(Find(c.asked), c.found)
          << "asked for \"" << c.asked << (indexed ? "\" by index" : "\"");
    }
  }
}

TEST_F(NameIndexTest, FirstInByteOrderWhateverTheOrderOfListing) {
  // Keys that share a prefix sort next to each other; the kept name must be
  // the least of its own key, not of its neighbours.
  Files({"roomb", "Room", "ROOMA", "room ", "rOOm", "RoomA", "roo"});
  for (bool reversed : {false, true}) {
    disk.reversed = reversed;
    index.Forget();
    EXPECT_EQ(Find("ROOm"), "Room");
    EXPECT_EQ(Find("rooma"), "ROOMA");
    EXPECT_EQ(Find("ROOMB"), "roomb");
    EXPECT_EQ(Find("ROO"), "roo");
  }
  disk.files.erase("Room");
  EXPECT_EQ(Find("ROOM"), "rOOm");  // "rOOm" < "room "
}

TEST_F(NameIndexTest, ForWriteKeepsTheSpellingOnDisk) {
  Files({"Kitchen"});
  EXPECT_EQ(index.ForWrite(disk, "KITCHEN "), "Kitchen");
  EXPECT_EQ(index.ForWrite(disk, "Pantry  "), "Pantry");
}

TEST_F(NameIndexTest, LookupsDoNotListTheFolderAgainUntilItChanges) {
  for (int i = 0; i < 50; ++i) disk.files["Room" + std::to_string(i)] = "";
  for (int turn = 0; turn < 20; ++turn) {
    EXPECT_EQ(Find("ROOM7x"), "<none>");
    EXPECT_EQ(Find("room42"), "Room42");
  }
  EXPECT_EQ(disk.scans, 1);

  // Names that the exact or the upper-case spelling finds need no index.
  Files({"HALL"});
  EXPECT_EQ(Find("Hall"), "HALL");
  EXPECT_EQ(disk.scans, 1);

  // Someone else's changes: a new file, a removed one. The first lists
  // the folder again; from then on its changes are followed.
  disk.files["Attic"] = "";
  EXPECT_EQ(Find("ATTIC"), "Attic");
  EXPECT_EQ(disk.scans, 2);
  disk.files.erase("Room42");
  EXPECT_EQ(Find("room42"), "<none>");
  EXPECT_EQ(disk.scans, 2);
}

TEST_F(NameIndexTest, FollowsTheFolderFromItsSecondListingOn) {
  Files({"Room", "Zed"});
  EXPECT_EQ(Find("room"), "Room");
  disk.files["Attic"] = "";
  EXPECT_EQ(Find("attic"), "Attic");
  ASSERT_EQ(disk.scans, 2);
  // A folder that did not change after the first listing is never watched.
  EXPECT_EQ(disk.watches, 1);

  struct Step {
    const char* add;
    const char* remove;
    const char* asked;
    const char* found;
  } steps[] = {
      {"ROOM", nullptr, "room", "ROOM"},  // a spelling earlier in byte order
      {nullptr, "ROOM", "rooM", "Room"},  // and taken away again
      {nullptr, "Room", "ROOM", "<none>"},    {"room  ", nullptr, "Room", "room  "},
      {"Cellar", "Attic", "attic", "<none>"}, {nullptr, nullptr, "CELLAR", "Cellar"},
      {"Attic", nullptr, "ATTIC", "Attic"},  // back under a name it had
  };
  for (const Step& step : steps) {
    if (step.add) disk.files[step.add] = "";
    if (step.remove) disk.files.erase(step.remove);
    EXPECT_EQ(Find(step.asked), step.found) << "asked for \"" << step.asked << "\"";
  }
  // The program's own writes, too.
  ASSERT_EQ(ReplaceWorldFile(disk, index, "Study", "s\r\n"), 0);
  EXPECT_EQ(Find("STUDY"), "Study");
  EXPECT_EQ(Find("zed"), "Zed");
  EXPECT_EQ(disk.scans, 2);
}

TEST_F(NameIndexTest, ListsAgainWhenChangesWereLost) {
  Files({"Room"});
  EXPECT_EQ(Find("room"), "Room");
  disk.files["Attic"] = "";
  EXPECT_EQ(Find("attic"), "Attic");
  ASSERT_EQ(disk.scans, 2);

  // The changes lost are not the whole story: the listing tells the rest.
  disk.lose_changes = 1;
  disk.files.erase("Attic");
  disk.files["HALL"] = "";
  EXPECT_EQ(Find("hall"), "HALL");
  EXPECT_EQ(Find("attic"), "<none>");
  EXPECT_EQ(disk.scans, 3);
  // Followed again afterwards.
  disk.files["Kitchen"] = "";
  EXPECT_EQ(Find("KITCHEN"), "Kitchen");
  EXPECT_EQ(disk.scans, 3);

  // A disk that cannot follow its folder is listed at each change.
  CountingDisk plain;
  plain.can_watch = false;
  NameIndex other;
  for (int i = 0; i < 3; ++i) {
    std::string name = "Rm" + std::to_string(i);
    plain.files[name] = "";
    EXPECT_EQ(other.Find(plain, "RM" + std::to_string(i)).value_or("<none>"), name);
  }
  EXPECT_EQ(plain.scans, 3);
}

TEST_F(NameIndexTest, NamesLongerThanAnyFolderHoldsStayOutOfTheIndex) {
  // No file system has such names; an in-memory folder can.
  const std::string long_name(70000, 'l');
  disk.files[long_name] = "";
  Files({"Kitchen"});
  EXPECT_EQ(Find("kitchen"), "Kitchen");
  ASSERT_EQ(ReplaceWorldFile(disk, index, "Hall", "h\r\n"), 0);
  ASSERT_EQ(ReplaceWorldFile(disk, index, std::string(70000, 'x'), "x\r\n"), 0);
  EXPECT_EQ(Find("hALL"), "Hall");
  EXPECT_EQ(Find("KITCHEN"), "Kitchen");
}

TEST_F(NameIndexTest, SortsAFolderOfManyNamesThatShareTheirFirstBytes) {
  // More names than one sorted run holds, in both listing orders; keys
  // alike in their first 8 bytes, some in two spellings.
  constexpr int kRooms = 40000;
  disk.can_watch = false;                    // the in-memory watch compares whole folders
  std::map<std::string, std::string> first;  // of each key in byte order
  auto add = [&](const std::string& n) {
    disk.files[n] = "";
    auto [it, fresh] = first.emplace(UpperCase(n), n);
    if (!fresh && n < it->second) it->second = n;
  };
  for (int i = 0; i < kRooms; ++i) {
    std::string n = "Hallway-" + std::to_string(i * 7919 % kRooms);
    if (i % 3 == 0) n = UpperCase(n);
    add(n);
    if (i % 5 == 0) add("h" + n.substr(1));
  }
  for (bool reversed : {false, true}) {
    disk.reversed = reversed;
    index.Forget();
    for (int i = 0; i < kRooms; i += 4999) {
      std::string key = "HALLWAY-" + std::to_string(i);
      EXPECT_EQ(Find("HaLlway-" + std::to_string(i)), first.at(key)) << key;
    }
    EXPECT_EQ(Find("hallway-" + std::to_string(kRooms)), "<none>");
  }
}

TEST_F(NameIndexTest, OwnWritesJoinTheIndexWithoutAScan) {
  Files({"Kitchen", "Zed"});
  EXPECT_EQ(Find("kitchen"), "Kitchen");
  ASSERT_EQ(disk.scans, 1);

  ASSERT_EQ(ReplaceWorldFile(disk, index, "Pantry  ", "p\r\n"), 0);
  ASSERT_EQ(AppendWorldFile(disk, index, "Vorlan.log", "entry\r\n"), 0);
  EXPECT_EQ(Find("PANTRy"), "Pantry");
  EXPECT_EQ(Find("vorlan.LOG"), "Vorlan.log");
  EXPECT_EQ(Find("zED"), "Zed");
  EXPECT_EQ(disk.scans, 1);

  // A write of another spelling replaces the file that is there.
  ASSERT_EQ(ReplaceWorldFile(disk, index, "kITCHEN", "new\r\n"), 0);
  EXPECT_EQ(disk.files.count("kITCHEN"), 0u);
  EXPECT_EQ(disk.files["Kitchen"], "new\r\n");

  // A change by someone else in between is not taken for the program's own.
  disk.files["Cellar"] = "";
  ASSERT_EQ(ReplaceWorldFile(disk, index, "Study", "s\r\n"), 0);
  EXPECT_EQ(Find("CELLAR"), "Cellar");
  EXPECT_EQ(Find("study"), "Study");
  EXPECT_EQ(disk.scans, 2);
}

TEST_F(NameIndexTest, FailedWriteForgetsTheIndex) {
  Files({"Kitchen"});
  disk.directories["Blocked"] = true;
  EXPECT_EQ(Find("kitchen"), "Kitchen");
  EXPECT_EQ(ReplaceWorldFile(disk, index, "blocked", "x"), EISDIR);
  EXPECT_EQ(disk.files.count("blocked"), 0u);
  EXPECT_EQ(Find("KITCHEN"), "Kitchen");
  EXPECT_EQ(disk.scans, 2);

  disk.fail_writes_with = kDiskFull;
  EXPECT_EQ(AppendWorldFile(disk, index, "Other", "x"), kDiskFull);
  EXPECT_EQ(Find("KITCHEN"), "Kitchen");
  EXPECT_EQ(disk.scans, 3);
}

namespace {

class NameIndexFolderTest : public ::testing::Test {
 protected:
  void Create(const std::string& name) { std::ofstream(dir + "/" + name) << "x\r\n"; }

  TempFolder folder{"names"};
  std::string dir = folder.path.string();
};

}  // namespace

TEST_F(NameIndexFolderTest, SeesFilesMadeRightAfterAScan) {
  // Changes close together may leave the folder's modification time as it
  // was; the index must not keep a listing that a change can hide from.
  PosixDisk disk(dir);
  NameIndex index;
  for (int i = 0; i < 30; ++i) {
    std::string name = "Rm" + std::to_string(i) + "x";
    Create(name);
    std::string lower = "rm" + std::to_string(i) + "x";
    ASSERT_EQ(index.Find(disk, lower).value_or("<none>"), name) << "file " << i;
  }
}

TEST_F(NameIndexFolderTest, ListsEveryNameButTheWritersTemporaryFiles) {
  PosixDisk disk(dir);
  Create("Kitchen");
  Create(".Hall.vorlan-tmp-99999-0123456789abcdef");
  // Names that merely hold the mark are rooms like any other.
  Create(".a.vorlan-tmp-0");
  Create(".Hall.vorlan-tmp-99999");
  ::mkdir((dir + "/Cellar").c_str(), 0755);
  std::vector<std::string> seen = disk.List();
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{".Hall.vorlan-tmp-99999", ".a.vorlan-tmp-0", "Cellar",
                                            "Kitchen"}));

  NameIndex index;
  ASSERT_EQ(ReplaceWorldFile(disk, index, "DiningRm", "d\r\n"), 0);
  EXPECT_EQ(index.Find(disk, "diningrm").value_or("<none>"), "DiningRm");
  EXPECT_EQ(index.Find(disk, "HALL").value_or("<none>"), "<none>");
}

namespace {

class CountingPosixDisk : public PosixDisk {
 public:
  using PosixDisk::List;
  using PosixDisk::PosixDisk;
  std::uint64_t List(const std::function<void(std::string_view name)>& each) override {
    ++scans;
    return PosixDisk::List(each);
  }
  int scans = 0;
};

}  // namespace

TEST_F(NameIndexFolderTest, FollowsTheFolderThatAnotherProcessChanges) {
  CountingPosixDisk disk(dir);
  NameIndex index;
  auto find = [&](const char* name) { return index.Find(disk, name).value_or("<none>"); };
  Create("Hall");
  EXPECT_EQ(find("HALl"), "Hall");
  Create("Attic");
  EXPECT_EQ(find("attiC"), "Attic");
  ASSERT_EQ(disk.scans, 2);

  auto path = [&](const char* name) { return dir + "/" + name; };
  Create("HALL");
  EXPECT_EQ(find("hall"), "HALL");
  ASSERT_EQ(::unlink(path("HALL").c_str()), 0);
  EXPECT_EQ(find("hall"), "Hall");
  ASSERT_EQ(::rename(path("Hall").c_str(), path("Lobby").c_str()), 0);
  EXPECT_EQ(find("hall"), "<none>");
  EXPECT_EQ(find("LOBBY"), "Lobby");
  ASSERT_EQ(::mkdir(path("Cellar").c_str(), 0755), 0);
  EXPECT_EQ(find("cellar"), "Cellar");
  ASSERT_EQ(ReplaceWorldFile(disk, index, "study", "s\r\n"), 0);
  EXPECT_EQ(find("STUDY"), "study");
  Create(".Attic.vorlan-tmp-12345-0123456789abcdef");  // the writer's temporary files stay out
  EXPECT_EQ(find(".ATTIC.VORLAN-TMP-12345-0123456789ABCDEF"), "<none>");
  Create(".a.vorlan-tmp-0");  // a room that only holds the mark is a room
  EXPECT_EQ(find(".A.VORLAN-TMP-0"), ".a.vorlan-tmp-0");
  EXPECT_EQ(disk.scans, 2);
}

TEST_F(NameIndexFolderTest, ListsAgainWhenTheKernelDroppedChanges) {
  // More changes than the kernel keeps for a watch lose some of them.
  long queue = 16384;
  if (std::ifstream limit("/proc/sys/fs/inotify/max_queued_events"); limit) limit >> queue;
  if (queue > 50000) GTEST_SKIP() << "the kernel keeps " << queue << " changes";
  CountingPosixDisk disk(dir);
  NameIndex index;
  auto find = [&](const std::string& name) { return index.Find(disk, name).value_or("<none>"); };
  Create("Hall");
  EXPECT_EQ(find("HALl"), "Hall");
  Create("Attic");
  EXPECT_EQ(find("attiC"), "Attic");
  ASSERT_EQ(disk.scans, 2);
  for (long i = 0; i <= queue; ++i) Create("Rm" + std::to_string(i));
  ASSERT_EQ(::unlink((dir + "/Attic").c_str()), 0);
  EXPECT_EQ(find("attic"), "<none>");
  EXPECT_EQ(find("rm" + std::to_string(queue)), "Rm" + std::to_string(queue));
  EXPECT_EQ(find("RM0"), "Rm0");
  EXPECT_EQ(disk.scans, 3);
}
