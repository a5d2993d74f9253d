// Helpers for the editor's tests: a small world, commands typed at the play
// prompt, and the room files they leave.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "console/run_end.h"
#include "play/parser.h"
#include "play/play_loop.h"
#include "support/test.h"

namespace editor_test {

// Answers for several dialogues, typed one after the other.
inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The answers to the room dialogue's questions for a plain room of that
// name with one exit, to the Hall.
inline std::vector<std::string> RoomAnswers(const std::string& file) {
  return {file, file, "Walls.", "", "", "", "Hall", "", "", "", "", "", "dust"};
}

// The Hall: every line set, exits to rooms that exist.
inline const std::vector<std::string> kHall = {"Hall {DARK}",
                                               "A long hall.",
                                               "Portraits line the walls.",
                                               "",
                                               "It is cold here.",
                                               "Tower",
                                               "Cellar",
                                               "Garden",
                                               "Library",
                                               "Attic",
                                               "Crypt",
                                               "a lamp"};

inline void SmallWorld(TestWorld& t) {
  t.Room("Hall", kHall);
  t.Room("Tower", {"Tower *Roof @Hall", "A round tower.", "Wind howls.", "", "", "", "Hall", "", "",
                   "", "", "stairs"});
  t.Room("Cellar",
         {"Cellar DARK", "A damp cellar.", "", "", "", "Hall", "", "", "", "", "", "a barrel"});
  t.Room("Library", {"Library", "Books everywhere.", "", "", "", "", "", "Hall"});
  t.Room("Shed", {"Shed", "A shed with no way north."});
}

// The script typed in the Hall and cut short after each of its lines in
// turn: every time the input ends inside the command, and no file changes.
inline void ExpectNoFileWhenCutShort(const std::vector<std::string>& script) {
  for (std::size_t cut = 1; cut <= script.size(); ++cut) {
    TestWorld u;
    SmallWorld(u);
    auto before = u.disk.files;
    Enter(u.s, "Hall");
    for (std::size_t i = 0; i < cut; ++i) u.con.Type(script[i]);
    EXPECT_THROW(ParseInput(u.s), EndOfInput) << script[0] << " cut after " << cut;
    EXPECT_EQ(u.disk.files, before) << script[0] << " cut after " << cut;
  }
}

// The transcript from the first occurrence of a text on.
inline std::string After(const TestWorld& t, const std::string& text) {
  auto at = t.con.transcript.find(text);
  return at == std::string::npos ? std::string("<missing: " + text + ">")
                                 : t.con.transcript.substr(at);
}

inline int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// The folder of a run: the settings name the start room.
inline void Settled(TestWorld& t, const std::string& start) {
  t.disk.files["Vorlan.cfg"] = "7\r\n" + start + "\r\n";
  t.disk.files["Vorlan.log"] = "New Build on Livingrm.\r\n";
}

}  // namespace editor_test
