#include "shell/starter_world.h"

#include <gtest/gtest.h>

#include "console/run_end.h"
#include "support/test.h"

TEST(StarterWorldTest, ExactBytes) {
  TestWorld t;
  t.Starter();
  std::map<std::string, std::string> want = {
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
  EXPECT_EQ(t.disk.files, want);
}

TEST(StarterWorldTest, ReplacesItsFilesAndLeavesOthers) {
  TestWorld t;
  t.disk.files["Vorlan.log"] = "a long log\r\n";
  t.disk.files["vorlan.cfg"] = "99\r\nAttic\r\n";
  t.disk.files["LIVINGRM"] = "old\r\n";
  t.disk.files["Attic"] = "mine\r\n";
  t.Starter();
  EXPECT_EQ(t.disk.files.at("Vorlan.log"), "New Build on Livingrm.\r\n");
  EXPECT_EQ(t.disk.files.at("vorlan.cfg"), "1\r\nLivingRm\r\n");
  EXPECT_EQ(t.Lines("LIVINGRM")[0], " First Room for Example");
  EXPECT_EQ(t.disk.files.count("Livingrm"), 0u);
  EXPECT_EQ(t.disk.files.at("Attic"), "mine\r\n");
}

TEST(StarterWorldTest, FailedRoomStopsWithItsMessageAndCode4) {
  TestWorld t;
  t.disk.directories["Hell"] = true;
  t.s.io.Debug = true;
  try {
    t.Starter();
    FAIL();
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.code, 4);
  }
  EXPECT_EQ(t.con.transcript, "MakeDummy\nMakeDummy\nMakeDummy\nError in Opening File Hell\n");
  EXPECT_TRUE(t.disk.files.contains("Livingrm") && t.disk.files.contains("Heaven"));
  EXPECT_FALSE(t.disk.files.contains("DiningRm") || t.disk.files.contains("Kitchen"));
}

TEST(StarterWorldTest, HeavenHasItsOwnMessage) {
  TestWorld t;
  t.disk.directories["heaven"] = true;
  EXPECT_THROW(t.Starter(), RunEnd);
  EXPECT_EQ(t.con.transcript, "Error in Opening File HEAVEN\n");
}

TEST(StarterWorldTest, FailedSettingsWriteIsFatalBeforeAnyRoom) {
  TestWorld t;
  t.disk.directories["Vorlan.cfg"] = true;
  try {
    t.Starter();
    FAIL();
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.code, EISDIR);
    EXPECT_EQ(e.error, "Runtime error 0" + std::to_string(EISDIR) + " at MakeDummy.");
  }
  EXPECT_TRUE(t.disk.files.empty());
}
