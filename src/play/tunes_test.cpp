#include "play/tunes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "console/sound.h"
#include "play/play_loop.h"
#include "play/state.h"
#include "support/test.h"

namespace fs = std::filesystem;

namespace {

using Notes = std::vector<std::pair<unsigned, unsigned>>;  // (hz, ms)

const Notes kFlute = {{196, 4000}, {262, 4000}, {330, 4000},
                      {392, 8000}, {330, 2000}, {392, 21000}};
const Notes kBad = {{370, 4000}, {349, 4000}, {330, 4000}, {311, 4000}, {294, 4000}, {267, 21000}};

Notes Join(std::initializer_list<Notes> tunes) {
  Notes all;
  for (const Notes& t : tunes) all.insert(all.end(), t.begin(), t.end());
  return all;
}

// Marks in the transcript where each note was played.
struct ToneConsole : FakeConsole {
  void Tone(unsigned hz, unsigned ms) override {
    FakeConsole::Tone(hz, ms);
    transcript += "<tone>";
  }
};

struct World3 {
  ToneConsole con;
  MemDisk disk;
  State s{con, disk};

  void Room(const std::string& name, std::vector<std::string> lines) {
    disk.files[name] = RoomText(std::move(lines));
  }
  void Play(const std::string& start, const std::vector<std::string>& typed) {
    s.world.Position = start;
    for (const auto& line : typed) con.Type(line);
    PlayLoop(s);
  }
};

TEST(TunesTest, EachTunePlaysItsSixNotesInOrder) {
  struct Case {
    const char* name;
    void (*play)(State&);
    const Notes& notes;
    unsigned total_ms;
  } cases[] = {{"PlayFlute", PlayFlute, kFlute, 43000}, {"PlayBad", PlayBad, kBad, 41000}};
  for (const Case& c : cases) {
    World3 w;
    w.s.io.Debug = true;
    c.play(w.s);
    EXPECT_EQ(w.con.tones, c.notes) << c.name;
    unsigned total = 0;
    for (auto [hz, ms] : w.con.tones) total += ms;
    EXPECT_EQ(total, c.total_ms) << c.name;
    // Nothing but the notes: no trace, no output, no key read.
    EXPECT_EQ(w.con.transcript, "<tone><tone><tone><tone><tone><tone>") << c.name;
    EXPECT_EQ(w.con.keys_read + w.con.lines_read, 0) << c.name;
  }
}

TEST(TunesTest, ToneGoesToTheConsoleAsGiven) {
  World3 w;
  Tone(w.s, 440, 250);
  Tone(w.s, 0, 1);
  EXPECT_EQ(w.con.tones, (Notes{{440, 250}, {0, 1}}));
}

// The markers FLUTE and BAD in a title line play on arrival only.
TEST(TunesTest, TunesPlayOnArrival) {
  struct Case {
    const char* what;
    const char* start;
    std::vector<std::string> typed;
    Notes notes;
  } cases[] = {
      {"the start room plays, staying does not", "Both", {"", "", "Q"}, Join({kFlute, kBad})},
      {"walking back in plays again",
       "Quiet",
       {"S", "N", "S", "Q"},
       Join({kFlute, kBad, kFlute, kBad})},
      {"leaving plays nothing", "Both", {"N", "Q"}, Join({kFlute, kBad})},
      {"an exit to a missing room is no arrival", "Both", {"E", "Q"}, Join({kFlute, kBad})},
      {"a key wait in the room is no arrival", "Both", {"TOGGLE", "k", "Q"}, Join({kFlute, kBad})},
      {"markers inside words count", "Badlands", {"Q"}, kBad},
      {"markers are upper case", "Lower", {"Q"}, {}},
      {"flute alone", "Heaven", {"Q"}, kFlute},
  };
  for (const Case& c : cases) {
    World3 w;
    w.Room("Both", {" {BAD} {FLUTE}", "Music plays", "", "", "", "Quiet", "", "Nowhere"});
    w.Room("Quiet", {" Quiet", "Silence", "", "", "", "", "Both"});
    w.Room("Badlands", {" BADLANDS", "Dust"});
    w.Room("Lower", {" flute bad", "Whispers"});
    w.Room("Heaven", {" Heaven {FLUTE}", "Clouds"});
    w.Play(c.start, c.typed);
    EXPECT_EQ(w.con.tones, c.notes) << c.what;
  }
}

// A key pressed during a tune ends the waiting, not the tune: every note is
// still handed to the console (a WAV file gets each one whole), the rest
// take no time, and the key is the command then read. The next arrival
// plays at full length again.
TEST(TunesTest, AKeyEndsTheWaitingButEveryNoteIsStillPlayed) {
  for (unsigned key_after_ms : {0u, 5000u, 42999u}) {
    World3 w;
    w.Room("Both", {" {BAD} {FLUTE}", "Music plays", "", "", "", "Quiet"});
    w.Room("Quiet", {" Quiet", "Silence", "", "", "", "", "Both"});
    w.con.key_after_ms = key_after_ms;
    w.Play("Both", {"N", "S", "Q"});
    EXPECT_EQ(w.con.tones, Join({kFlute, kBad, kFlute, kBad})) << key_after_ms;
    EXPECT_EQ(w.con.waited_ms, key_after_ms + 84000) << key_after_ms;
    EXPECT_EQ(w.s.world.Position.str(), "Both") << key_after_ms;
  }
}

TEST(TunesTest, TheTunePlaysAfterTheRoomIsShownAndBeforeThePrompt) {
  World3 w;
  w.Room("Both", {" FLUTE BAD", "Music plays"});
  w.Play("Both", {"Q"});
  const std::string& t = w.con.transcript;
  std::size_t shown = t.find("Music plays"), first = t.find("<tone>"), last = t.rfind("<tone>"),
              prompt = t.find("NSEWUDHQ ?: ");
  ASSERT_NE(shown, std::string::npos);
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_LT(shown, first);
  EXPECT_LT(last, prompt);
  std::string notes;
  for (int i = 0; i < 12; ++i) notes += "<tone>";
  EXPECT_EQ(t.substr(first, last + 6 - first), notes) << "nothing comes between the notes";
}

// ---- The built program, its notes written to a WAV file ----

struct Heard {
  double hz, ms;
};

// The notes of a square wave, found as runs of rising edges whose spacing
// stays within 3 % of the run's mean: a frequency and a duration each.
std::vector<Heard> NotesInWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(36, 4, "data") != 0) {
    ADD_FAILURE() << path << " is not a WAV file";
    return {};
  }
  auto le32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
  };
  const double rate = le32(24);
  EXPECT_EQ(le32(40), b.size() - 44) << "the header describes the whole file";
  std::vector<std::size_t> edges;
  for (std::size_t i = 45; i < b.size(); ++i)
    if (static_cast<unsigned char>(b[i - 1]) <= 128 && static_cast<unsigned char>(b[i]) > 128)
      edges.push_back(i - 44);
  std::vector<Heard> notes;
  std::size_t from = 0;
  auto close = [&](std::size_t to) {  // edges [from, to] make one note
    if (to - from < 10) return;       // the odd gap where two notes meet
    double period = static_cast<double>(edges[to] - edges[from]) / static_cast<double>(to - from);
    notes.push_back(
        {rate / period, (static_cast<double>(edges[to] - edges[from]) + period) * 1000 / rate});
  };
  for (std::size_t i = 1; i < edges.size(); ++i) {
    double mean = i - 1 > from ? static_cast<double>(edges[i - 1] - edges[from]) /
                                     static_cast<double>(i - 1 - from)
                               : static_cast<double>(edges[i] - edges[i - 1]);
    double gap = static_cast<double>(edges[i] - edges[i - 1]);
    if (std::abs(gap - mean) > 0.03 * mean) {
      close(i - 1);
      from = i;
    }
  }
  if (!edges.empty()) close(edges.size() - 1);
  return notes;
}

void ExpectNotes(const std::vector<Heard>& heard, const Notes& expected, const char* what) {
  ASSERT_EQ(heard.size(), expected.size()) << what;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    EXPECT_NEAR(heard[i].hz, expected[i].first, expected[i].first * 0.01)
        << what << ", note " << i + 1;
    // Within a period or two where one note meets the next.
    EXPECT_NEAR(heard[i].ms, expected[i].second, 12) << what << ", note " << i + 1;
  }
}

// Runs the program in the folder with typed lines on standard input, its
// notes written to heard.wav there; the exit code.
int RunVorlanIn(const TempFolder& dir, std::vector<std::string> args, const std::string& typed) {
  ProgramRun run;
  run.binary = VORLAN_BINARY;
  run.args = std::move(args);
  run.dir = dir.path;
  run.input = typed;
  run.env = {{"VORLAN_SOUND", "wav:" + (dir / "heard.wav").string()}};
  return RunProgram(run).code;
}

TEST(TunesProgramTest, ARoomWithBothMarkersPlaysFluteThenBadOnceOnArrival) {
  TempFolder dir("tunes");
  dir.Write("Vorlan.cfg", "1\r\nBoth\r\n");
  dir.Write("Both", RoomText({" BAD FLUTE", "Music plays"}));
  ASSERT_EQ(RunVorlanIn(dir, {}, "\n\nQ\n"), 0);
  ExpectNotes(NotesInWav((dir / "heard.wav").string()), Join({kFlute, kBad}), "both tunes");
}

TEST(TunesProgramTest, TheHelpBoxEndsWithTheFlute) {
  TempFolder dir("tunes");
  ASSERT_EQ(RunVorlanIn(dir, {"/?"}, ""), 0);
  ExpectNotes(NotesInWav((dir / "heard.wav").string()), kFlute, "/?");
}

TEST(TunesProgramTest, NoTuneNoNotes) {
  TempFolder dir("tunes");
  dir.Write("Vorlan.cfg", "1\r\nPlain\r\n");
  dir.Write("Plain", " Plain\r\nNothing here\r\n");
  ASSERT_EQ(RunVorlanIn(dir, {}, "Q\n"), 0);
  EXPECT_TRUE(NotesInWav((dir / "heard.wav").string()).empty());
  EXPECT_EQ(fs::file_size(dir / "heard.wav"), 44u);
}

}  // namespace
