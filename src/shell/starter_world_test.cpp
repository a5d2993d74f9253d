/*
 * Runs the starter world's builder on a folder in memory and compares the whole content of that
 * folder, so that a stray or missing file fails a test as a wrong byte does. StarterFiles gives
 * what an empty folder should receive, and the tests adapt that map to their case. A build is
 * stopped either by a directory at a room's name or by a FailingDisk that refuses one name. What
 * is there after a stop follows from MakeDummy's order: settings, log, then the rooms in table
 * order.
 */
#include "shell/starter_world.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "console/run_end.h"
#include "play/state.h"
#include "support/fake_console.h"
#include "support/mem_disk.h"
#include "support/test.h"

namespace {

// A folder in memory whose writes of one name fail.
class FailingDisk : public MemDisk {
 public:
  explicit FailingDisk(std::string failing) : failing_(std::move(failing)) {}
  // The comparison minds letter case, so a case must name the file as MakeDummy does: "Livingrm",
  // not "LivingRm". The error is returned before the base class is called, so nothing of a failed
  // write is stored.
  int Replace(const std::string& name, std::string_view content) override {
    return name == failing_ ? EIO : MemDisk::Replace(name, content);
  }
  // Both ways of writing must fail, since MakeDummy replaces a log that is missing but appends to
  // one that is there.
  int Append(const std::string& name, std::string_view content) override {
    return name == failing_ ? EIO : MemDisk::Append(name, content);
  }

 private:
  std::string failing_;
};

// The state is built on the console and the disk, so it must stay declared after them: members are
// made in this order and destroyed in reverse.
struct FailingWorld {
  explicit FailingWorld(std::string failing) : disk(std::move(failing)) {}
  FakeConsole con;
  FailingDisk disk;
  State s{con, disk};
};

// What the starter world writes in an empty folder.
std::map<std::string, std::string> StarterFiles() {
  // The room table is private to its source file, so the bytes are spelled out again here, and a
  // change to a room must be made in both places. Each room is twelve lines ended by CR LF; an
  // empty entry of the table is a bare line end.
  return {
      {"Vorlan.cfg", "1\r\nLivingRm\r\n"},
      {"Vorlan.log", "New Build on Livingrm.\r\n"},
      {"Livingrm",
       " First Room for Example\r\nYou are in a large Room with short brown carpeting\r\n"
       "The ceiling is flat white, and the room is full of furniture.\r\n"
       "A TV is blaring a commercial for cookies. Stairs\r\n"
       "rise on the east, a faint light shines from the south.\r\n"
       "diningrm\r\nfronhall\r\nkitchen\r\ndesk\r\nbotland\r\n\r\nComputer\r\n"},
      {"Heaven",
       " Heaven {FLUTE}\r\nYou are standing in the clouds in the presence of \r\n"
       "the angels. You are guided by your guardian angel\r\nto your place of Judgement.\r\n"
       "God smiles on you... you are home!\r\n\r\n\r\n\r\n\r\n\r\nLivingRm\r\nJesus\r\n"},
      {"Hell",
       " Hell {BAD}\r\nYou are standing in the lake of fire in the presence\r\n"
       "of thousands of horrible demons. You are prodded\r\nto your place of confinement.\r\n"
       "You are to be tortured ... forever!\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"DiningRm",
       "DiningRm *Bible\r\nA Chandelier lamp hangs from the ceiling. The room has a \r\n"
       "rectangular table, with a plaid tablecloth. A thermostat is on\r\n"
       "the east wall. The west wall holds an aquarium. A passage \r\n"
       "leads east, another to the south to a noisy room, and a door leads north.\r\n"
       "Patio\r\nLivingRm\r\nKitchen\r\n\r\n\r\n\r\n\r\n"},
      {"Kitchen",
       "Kitchen \r\nYou are in a bright blue room with a white ceiling. \r\n"
       "a sink lines the north wall, beneath a window. A plaque reads\r\n"
       "'My House shall be called a house of Prayer for all people.' \r\n"
       "a table sits in the east side of the room, across from another window.\r\n"
       "\r\nLivingRm\r\nUpland\r\nDiningRm\r\n\r\n\r\nfood\r\n"},
  };
}

}  // namespace

TEST(StarterWorldTest, ExactBytes) {
  TestWorld t;
  t.Starter();
  EXPECT_EQ(t.disk.files, StarterFiles());
}

TEST(StarterWorldTest, KeepsEveryFileThatIsThereAndAppendsToTheLog) {
  // A world that lost its settings, or is given /START: names match in any
  // letter case.
  TestWorld t;
  // The log ends in 0x1A, the end-of-file mark of DOS text files. The expected log below lacks it:
  // the new line takes its place, as text behind the mark could be taken for lying past the end.
  t.disk.files["Vorlan.log"] = "a long log\r\n\x1A";
  t.disk.files["vorlan.cfg"] = "99\r\nAttic\r\n";
  t.disk.files["LIVINGRM"] = "old\r\n";
  t.disk.files["Attic"] = "mine\r\n";
  t.disk.files["kitchen"] = "my kitchen\r\n";
  auto want = StarterFiles();
  // The table's spellings are dropped from the expected map, or it would ask for both "Kitchen"
  // and "kitchen".
  for (const char* f : {"Vorlan.cfg", "Vorlan.log", "Livingrm", "Kitchen"}) want.erase(f);
  want["Vorlan.log"] = "a long log\r\nNew Build on Livingrm.\r\n";
  want["vorlan.cfg"] = "99\r\nAttic\r\n";
  want["LIVINGRM"] = "old\r\n";
  want["Attic"] = "mine\r\n";
  want["kitchen"] = "my kitchen\r\n";
  t.Starter();
  EXPECT_EQ(t.disk.files, want);
}

// Here the name is found but is no file, so MakeDummy stops without trying to write the room.
TEST(StarterWorldTest, AFolderAtARoomsNameStopsWithThatRoomsMessageAndCode4) {
  struct Case {
    std::string folder;
    std::string message;
    std::vector<std::string> written;  // the rooms before it
  } cases[] = {
      {"Livingrm", "Error in Opening File LivingRm", {}},
      {"LIVINGRM", "Error in Opening File LivingRm", {}},  // in any letter case
      {"hell", "Error in Opening File Hell", {"Livingrm", "Heaven"}},
      {"Kitchen", "Error in Opening File Kitchen", {"Livingrm", "Heaven", "Hell", "DiningRm"}},
  };
  for (const Case& c : cases) {
    TestWorld t;
    t.disk.directories[c.folder] = true;
    try {
      MakeDummy(t.s);
      // Reached only when MakeDummy returns normally. Without this line a build that wrongly
      // succeeds would skip the check of the code in the handler.
      ADD_FAILURE() << c.folder << ": reported as built";
    } catch (const RunEnd& e) {
      EXPECT_EQ(e.code, 4) << c.folder;
    }
    // Debug is off here, so no trace lines stand around the message.
    EXPECT_EQ(t.con.transcript, c.message + "\n") << c.folder;
    auto want = StarterFiles();
    std::map<std::string, std::string> written;
    // The settings and the log come before the first room, so they are there in each case, even
    // when no room is.
    for (const char* f : {"Vorlan.cfg", "Vorlan.log"}) written[f] = want[f];
    for (const std::string& f : c.written) written[f] = want[f];
    EXPECT_EQ(t.disk.files, written) << c.folder;
    EXPECT_EQ(t.disk.directories.size(), 1u) << c.folder;
  }
}

// Here the room's name is free and the write itself fails, the other half of the condition under
// which MakeDummy gives up.
TEST(StarterWorldTest, AFailedRoomStopsWithItsMessageAndCode4) {
  struct Case {
    std::string failing;
    std::vector<std::string> there;  // before the run
    std::string message;
    std::vector<std::string> written;
  } cases[] = {
      {"Livingrm", {}, "Error in Opening File LivingRm", {}},
      {"Heaven", {}, "Error in Opening File HEAVEN", {"Livingrm"}},
      // Rooms that are there are passed over; the next missing one fails.
      {"Hell", {"Livingrm", "Heaven"}, "Error in Opening File Hell", {}},
      {"DiningRm", {}, "Error in Opening File DiningRm", {"Livingrm", "Heaven", "Hell"}},
      {"Kitchen", {"DiningRm"}, "Error in Opening File Kitchen", {"Livingrm", "Heaven", "Hell"}},
  };
  for (const Case& c : cases) {
    FailingWorld t(c.failing);
    for (const std::string& f : c.there) t.disk.files[f] = "mine\r\n";
    t.s.io.Debug = true;
    try {
      MakeDummy(t.s);
      ADD_FAILURE() << c.failing;
    } catch (const RunEnd& e) {
      EXPECT_EQ(e.code, 4) << c.failing;
    }
    // With tracing on, the message must follow the last trace line directly; "MakeDummy\n" is 10
    // characters long. DiningRm and Kitchen are not traced, so for them the last trace is the one
    // of Hell.
    EXPECT_EQ(t.con.transcript.substr(t.con.transcript.rfind("MakeDummy\n") + 10), c.message + "\n")
        << c.failing;
    auto want = StarterFiles();
    std::map<std::string, std::string> written;
    for (const char* f : {"Vorlan.cfg", "Vorlan.log"}) written[f] = want[f];
    for (const std::string& f : c.written) written[f] = want[f];
    // Rooms that were there are expected with their own bytes, not the starter text.
    for (const std::string& f : c.there) written[f] = "mine\r\n";
    EXPECT_EQ(t.disk.files, written) << c.failing;
  }
}

// Unlike a failed room, which ends with code 4, a failed settings or log write ends the run with
// the disk's own error code.
TEST(StarterWorldTest, FailedSettingsOrLogWriteIsFatalBeforeAnyRoom) {
  struct Case {
    std::string failing;
    // The settings are written first, so a failing log leaves one file behind.
    std::size_t files;  // written before it
  } cases[] = {{"Vorlan.cfg", 0}, {"Vorlan.log", 1}};
  for (const Case& c : cases) {
    FailingWorld t(c.failing);
    try {
      MakeDummy(t.s);
      ADD_FAILURE() << c.failing;
    } catch (const RunEnd& e) {
      EXPECT_EQ(e.code, EIO);
      // The message shows three digits: EIO is 5 on Linux, which gives "Runtime error 005 at
      // MakeDummy."
      EXPECT_EQ(e.error, "Runtime error 00" + std::to_string(EIO) + " at MakeDummy.");
    }
    EXPECT_EQ(t.disk.files.size(), c.files) << c.failing;
  }
}
