// The built program in a folder that holds a world but no readable
// settings file: nothing of the world is written over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "support/program_fixture.h"

namespace fs = std::filesystem;

namespace {

using Result = ProgramResult;

// Every entry of the folder: a regular file's bytes, where a link points,
// or the kind of anything else.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    // symlink_status does not follow links, so a link is recorded as a link even when its target
    // is gone. A FIFO reaches the last branch and is not read, which could block.
    auto status = fs::symlink_status(e.path());
    if (fs::is_symlink(status))
      out[name] = "link to " + fs::read_symlink(e.path()).string();
    else if (fs::is_regular_file(status))
      out[name] = Slurp(e.path());
    else if (fs::is_directory(status))
      out[name] = "a folder";
    else
      out[name] = "something else";
  }
  return out;
}

class StarterWorldProgramTest : public ProgramTest {
 protected:
  // The starter world, played three times, with a room of the player's own
  // in the place of one of its rooms.
  void PlayedWorld() {
    // Several cases share one test folder, so each must begin by clearing what the case before it
    // left.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    // One case moves the settings here, outside the folder that was just emptied.
    fs::remove_all(base / "cfg");
    // The first run finds no settings, writes the starter world and ends with 0. Each of the three
    // played runs then adds one to the counter, taking it from 1 to 4, so settings written anew
    // would show.
    ASSERT_EQ(Run("").code, 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Run("q\n").code, 0);
    Spit(dir / "Kitchen", "mine\r\n");
  }
};

}  // namespace

// GetConfig tells missing settings from unreadable ones by looking for the name after the open has
// failed. Each case is another way to have the name there without a file that opens, which must
// end in code 5 and not in a new starter world.
TEST_F(StarterWorldProgramTest, ASettingsFileThatIsNoRegularFileStopsTheRunBeforeAnyWrite) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& base, const fs::path& dir)> make;
    std::string named;  // as the message names it
  } cases[] = {
      {"a link to the settings",
       [](const fs::path& base, const fs::path& dir) {
         // The settings stay readable through the link, so this case shows that the link itself is
         // refused, not its content.
         fs::rename(dir / "Vorlan.cfg", base / "cfg");
         fs::create_symlink("../cfg", dir / "Vorlan.cfg");
       },
       "Vorlan.cfg"},
      {"a dangling link",
       [](const fs::path&, const fs::path& dir) {
         fs::remove(dir / "Vorlan.cfg");
         fs::create_symlink("../gone", dir / "Vorlan.cfg");
       },
       "Vorlan.cfg"},
      {"a FIFO",
       [](const fs::path&, const fs::path& dir) {
         fs::remove(dir / "Vorlan.cfg");
         ASSERT_EQ(::mkfifo((dir / "Vorlan.cfg").c_str(), 0644), 0);
       },
       "Vorlan.cfg"},
      {"a folder, in another letter case",
       [](const fs::path&, const fs::path& dir) {
         fs::remove(dir / "Vorlan.cfg");
         // The name is found in any letter case, and the message must give it as the folder spells
         // it.
         fs::create_directory(dir / "VORLAN.CFG");
       },
       "VORLAN.CFG"},
  };
  for (const Case& c : cases) {
    PlayedWorld();
    c.make(base.path, dir);
    auto before = Snapshot(dir);
    // /P rewrites the settings, and CheckParams runs before GetConfig, so that run must be stopped
    // before its write too. Both runs use the same folder: the first must leave it as it was for
    // the second to meet the same case.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"/P", "Kitchen"}}) {
      Result r = Run("q\n", args);
      EXPECT_EQ(r.code, 5) << c.what;
      EXPECT_EQ(r.err,
                c.named + " is there but is no regular file that can be read: nothing written.\n")
          << c.what;
      EXPECT_EQ(r.out.find("Start files created"), std::string::npos) << c.what;
      EXPECT_EQ(Snapshot(dir), before) << c.what;
    }
  }
}

// Reaches MakeDummy in both ways: through GetConfig when the settings are gone, and through /START
// while they are still there.
TEST_F(StarterWorldProgramTest, TheStarterWorldWritesOnlyTheFilesThatAreMissing) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool settings_lost;
    std::string shown;
  } cases[] = {
      {"settings deleted", {}, true, "\nStart files created. Run Vorlan again.\n"},
      {"/START over the world", {"/START"}, false, "Build your own Adventure"},
  };
  for (const Case& c : cases) {
    PlayedWorld();
    // Read before the removal, to compare with the room that the run writes back.
    std::string hell = File("Hell");
    fs::remove(dir / "Hell");
    std::string log = File("Vorlan.log");
    std::string settings = File("Vorlan.cfg");
    if (c.settings_lost) fs::remove(dir / "Vorlan.cfg");
    auto before = Snapshot(dir);
    Result r = Run("q\n", c.args);
    EXPECT_EQ(r.code, 0) << c.what;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.what;
    auto after = Snapshot(dir);
    EXPECT_EQ(after["Kitchen"], "mine\r\n") << c.what;
    EXPECT_EQ(after["Hell"], hell) << c.what;  // a missing room comes back
    // The old log must survive whole with one line added. A run that only builds the world adds no
    // entry of a played game.
    EXPECT_EQ(after["Vorlan.log"], log + "New Build on Livingrm.\r\n") << c.what;
    // Lost settings start again at run 1 in LivingRm; settings that are there keep their counter.
    EXPECT_EQ(after["Vorlan.cfg"], c.settings_lost ? "1\r\nLivingRm\r\n" : settings) << c.what;
    // These three were checked one by one above. With them out of both maps, the last comparison
    // demands that nothing else was changed, added or removed.
    for (const char* f : {"Hell", "Vorlan.log", "Vorlan.cfg"}) {
      before.erase(f);
      after.erase(f);
    }
    EXPECT_EQ(after, before) << c.what;
  }
}

// Each case blocks a different room of the starter table, in the table's order, so each of the
// five messages is seen once.
TEST_F(StarterWorldProgramTest, WhatIsNoRegularFileAtARoomsNameStopsTheStarterWorld) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string message;
  } cases[] = {
      {"a folder", [&] { fs::create_directory(dir / "Livingrm"); },
       "Error in Opening File LivingRm"},
      {"a folder in another letter case", [&] { fs::create_directory(dir / "HEAVEN"); },
       "Error in Opening File HEAVEN"},
      {"a link to a room outside",
       [&] {
         Spit(base / "outside", "outside\r\n");
         fs::create_symlink("../outside", dir / "Hell");
       },
       "Error in Opening File Hell"},
      {"a dangling link", [&] { fs::create_symlink("../gone", dir / "DiningRm"); },
       "Error in Opening File DiningRm"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo((dir / "Kitchen").c_str(), 0644), 0); },
       "Error in Opening File Kitchen"},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    c.make();
    auto kept = Snapshot(dir);
    Result r = Run("");
    EXPECT_EQ(r.code, 4) << c.what;
    // The title line is written first, so a line end stands before the message; the two line ends
    // prove that it fills a line of its own.
    EXPECT_NE(r.out.find("\n" + c.message + "\n"), std::string::npos) << c.what << r.out;
    EXPECT_EQ(r.out.find("Start files created"), std::string::npos) << c.what;
    auto after = Snapshot(dir);
    // Only the entries that were there before are compared, because the settings, the log and the
    // rooms ahead of the blocked one have been written by then.
    for (const auto& [name, was] : kept) EXPECT_EQ(after[name], was) << c.what << ": " << name;
  }
  // A regular file there is a room of the world, and stays.
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  // The table spells this room "Livingrm"; the lower-case file still counts as that room, so it is
  // kept and the build succeeds.
  Spit(dir / "livingrm", "mine\r\n");
  Result r = Run("");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Start files created. Run Vorlan again."), std::string::npos);
  EXPECT_EQ(File("livingrm"), "mine\r\n");
}
