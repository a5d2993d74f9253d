// Readers stop at the last line they want: a file that goes on without end
// after it (a huge line, a huge tail) is never read through.
#include <gtest/gtest.h>

#include "console/run_end.h"
#include "play/state.h"
#include "shell/settings.h"
#include "support/fake_console.h"
#include "support/mem_disk.h"
#include "world/items.h"
#include "world/room.h"
#include "world/text_file.h"

namespace {

// Serves the file's bytes, then 'x' without end. Reading more than a small
// budget past the real bytes fails the way a broken disk would.
class Endless : public InFile {
 public:
  explicit Endless(std::string data) : data_(std::move(data)) {}
  int Get() override {
    if (at_ < data_.size()) return static_cast<unsigned char>(data_[at_++]);
    // Only bytes past the real data count: 200 of them come out as 'x' and the next is an error,
    // which TextReader throws as RunEnd, failing the test.
    if (++extra_ > kBudget) return kError;
    return 'x';
  }
  int error() const override { return 5; }
  static constexpr std::size_t kBudget = 200;

 private:
  std::string data_;
  std::size_t at_ = 0, extra_ = 0;
};

class EndlessDisk : public MemDisk {
 public:
  // An empty file still yields endless 'x'; only a name absent from files gives nullptr.
  std::unique_ptr<InFile> OpenRead(const std::string& name) override {
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    return std::make_unique<Endless>(it->second);
  }
};

struct Fixture {
  FakeConsole con;
  EndlessDisk disk;
  // Members are built in order of declaration, so con and disk must stand before s, which is given
  // both.
  State s{con, disk};
};

}  // namespace

TEST(ReadBoundsTest, LastLineReadsNoFurtherThanItsCap) {
  struct Case {
    const char* name;
    std::string data;
    std::size_t cap;
    std::string want;
  } cases[] = {
      {"ends at CR", "abc\rdef", 80, "abc"},
      {"ends at LF", "abc\ndef", 80, "abc"},
      {"ends at Ctrl-Z",
       "ab\x1A"
       "cd",
       80, "ab"},
      {"cut at the cap, the endless rest unread", "", 80, std::string(80, 'x')},
      {"a long real line", std::string(300, 'y'), 80, std::string(80, 'y')},
  };
  for (const auto& c : cases) {
    Endless file(c.data);
    TextReader reader(file, "Test");
    // The empty case takes all its 80 bytes from the endless tail, well inside the budget of 200.
    EXPECT_EQ(reader.ReadLastLine(c.cap), c.want) << c.name;
  }
}

TEST(ReadBoundsTest, RoomWhoseLastLineGoesOnWithoutEnd) {
  Fixture f;
  std::string eleven;
  // Eleven whole lines use up GetRoom's ReadLine calls, so the tail is left to ReadLastLine.
  for (int n = 1; n <= 11; ++n) eleven += "L" + std::to_string(n) + "\r\n";
  for (const std::string& tail : {std::string("items"), std::string("items\r\nline 13\r\n")}) {
    f.disk.files["Deep"] = eleven + tail;
    f.s.world.Position = "Deep";
    GetRoom(f.s.io, f.s.world, "Deep");
    EXPECT_EQ(f.s.world.record.Line11, "L11");
    // The first tail runs on to the cap, "items" and 75 'x', while the second stops at its CR.
    // Comparing five characters fits both.
    EXPECT_EQ(f.s.world.record.Line12.str().substr(0, 5), "items") << tail;
  }
}

TEST(ReadBoundsTest, StartPositionThatGoesOnWithoutEnd) {
  Fixture f;
  f.disk.files["Vorlan.cfg"] = "3\r\nKitchen";
  GetConfig(f.s);
  EXPECT_EQ(f.s.settings.AttemptNo, 3);
  // The cap counts real bytes too: 7 of "Kitchen" and 73 'x' make 80.
  EXPECT_EQ(f.s.world.Position, "Kitchen" + std::string(73, 'x'));
}

TEST(ReadBoundsTest, FullItemStoreWhoseLastItemGoesOnWithoutEnd) {
  Fixture f;
  std::string items;
  for (int n = 1; n <= 23; ++n) items += "item" + std::to_string(n) + "\r\n";
  f.disk.files["Itemlist"] = items + "last";
  GetItems(f.s.io, f.s.world);
  EXPECT_EQ(f.s.world.Items[22], "item23");
  // Index 23 is the last of the 24 places, so this line is cut at 80 characters, 4 real and 76
  // 'x'.
  EXPECT_EQ(f.s.world.Items[23], "last" + std::string(76, 'x'));
}
