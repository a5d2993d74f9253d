// Every editor command with each of its writes failing in turn: the run
// ends with code 4 and the name of the file it could not write, that file
// keeps what it held, the writes before it stand as a whole run writes
// them, and nothing after it is written.
#include <gtest/gtest.h>

#include <map>

#include "editor/editor_test_util.h"
#include "world/names.h"

using namespace editor_test;

namespace {

using Files = std::map<std::string, std::string>;

// The files a write changed, in the order the command wrote them, and each
// one's content after the command.
struct Written {
  std::vector<std::string> order;
  Files after;
};

Written CleanRun(const std::vector<std::string>& script) {
  TestWorld t;
  SmallWorld(t);
  t.disk.writes = 0;
  Command(t, "Hall", script);
  Written w{{}, t.disk.files};
  // The order of the writes, from the messages MakeAddFile would give:
  // replay with each write failing and take the name the message gives.
  for (int n = 1; n <= t.disk.writes; ++n) {
    TestWorld u;
    SmallWorld(u);
    u.disk.fail_write = n;
    u.disk.writes = 0;
    try {
      Command(u, "Hall", script);
    } catch (const RunEnd&) {}
    const std::string& out = u.con.transcript;
    auto at = out.rfind("Error in Opening File ");
    w.order.push_back(at == std::string::npos ? std::string("<no message>")
                                              : out.substr(at + 22, out.find('\n', at) - at - 22));
  }
  return w;
}

}  // namespace

TEST(EachWriteFailsTest, EveryEditorCommandStopsAtTheWriteThatFailedAndKeepsTheRest) {
  const std::vector<std::vector<std::string>> scripts = {
      {"LINEITEM", "k", "3", "A new third line."},
      Join({{"MODIFY"}, RoomAnswers("Study"), {"y"}}),
      {"WRITEBOOK", "Page1", "a", "b", "c", "d", "Page2", "y"},
      {"JUSTLIKE", "memo", "Cellar", "k", "Cellar2"},
      Join({{"NEXTROOM", "memo", "Tower2"}, RoomAnswers("Gallery"), {"y"}}),
      Join({{"MAKEFIVE"}, RoomAnswers("Cave"), {"y", "k"}}),
  };
  for (const auto& script : scripts) {
    Written clean = CleanRun(script);
    ASSERT_FALSE(clean.order.empty()) << script[0] << " writes nothing";
    for (std::size_t n = 1; n <= clean.order.size(); ++n) {
      const std::string what = script[0] + ", write " + std::to_string(n) + " of " +
                               std::to_string(clean.order.size()) + " failing";
      TestWorld t;
      SmallWorld(t);
      Files before = t.disk.files;
      t.disk.fail_write = static_cast<int>(n);
      t.disk.writes = 0;
      int code = 0;
      try {
        Command(t, "Hall", script);
      } catch (const RunEnd& e) {
        code = e.code;
      }
      EXPECT_EQ(code, 4) << what;
      const std::string& failed = clean.order[n - 1];
      EXPECT_NE(t.con.transcript.find("Error in Opening File " + failed), std::string::npos)
          << what;
      EXPECT_EQ(t.disk.writes, static_cast<int>(n)) << what << ": wrote on after the failure";
      // Files are named as typed in the message; the disk holds them under
      // the name the world files them by, which the clean run shows.
      for (const auto& [name, content] : clean.after) {
        bool changed = !before.contains(name) || before.at(name) != content;
        if (!changed) continue;
        bool written_before = false;
        for (std::size_t i = 0; i + 1 < n; ++i)
          if (NameKey(clean.order[i]) == NameKey(name)) written_before = true;
        if (written_before)
          EXPECT_EQ(t.disk.files[name], content) << what << ": " << name;
        else if (before.contains(name))
          EXPECT_EQ(t.disk.files[name], before.at(name)) << what << ": " << name;
        else
          EXPECT_FALSE(t.disk.files.contains(name)) << what << ": " << name;
      }
    }
  }
}
