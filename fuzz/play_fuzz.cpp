// Whole runs of the program over a fixture world in a temporary folder:
// random command lines, answers and key presses. After every turn (at each
// read of the keyboard) and at the end: every room file the run wrote has
// twelve lines ended by CR LF, no temporary file is left over, and nothing
// appeared or changed outside the folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "console/posix/posix_disk.h"
#include "play/state.h"
#include "reading_rules.h"
#include "shell/driver.h"
#include "shell/starter_world.h"
#include "support/test.h"

namespace fs = std::filesystem;

namespace {

// The starter world and a few rooms with darkness, tunes, pages, and exits
// and markers that name things outside the folder or that are no files.
std::map<std::string, std::string> Fixture() {
  FakeConsole con;
  MemDisk disk;
  State s(con, disk);
  MakeDummy(s);
  std::map<std::string, std::string> files = disk.files;
  files["Itemlist"] = "sword\r\nlamp\r\n\r\n";
  files["Desk"] = RoomText({"Desk KEY*../outside @/etc/passwd TOGGLE", "A desk.", "Key # here", "",
                            "", "..", "/etc/passwd", "a/b", "Attic", "Pipe", "Page", "key READ"});
  files["Page"] = RoomText({"Page *Hallclos        @Livingrm", "A page of a book.", "", "", "",
                            "Desk", "", "", "", "", "", "READ"});
  files["Hallclos"] = RoomText({"Hallclos DARK FLUTE BAD", "A closed hall.", "", "", "", "", "", "",
                                "", "", "Drain", "rock"});
  files["Drain"] = RoomText({"Drain LIGHT *Desk", "Water.", "", "", "", "Livingrm"});
  // West of LivingRm is "desk".
  return files;
}

// In memory where possible: every write of the program is synced.
fs::path FolderBase() {
  const char* base = std::getenv("TMPDIR");
  if (!base) base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return base;
}

struct Folder {
  TempFolder temp{"fuzz", FolderBase()};
  const fs::path root = temp.path, dir = root / "world";
  std::map<std::string, std::string> fixture = Fixture();
  std::string outside = "a file beside the world folder\n";

  void Reset() {
    fs::remove_all(dir);
    fs::create_directories(dir / "Attic");
    Spit(dir / "Attic" / "Inside", RoomText({"Inside", "In a folder."}));
    ::mkfifo((dir / "Pipe").c_str(), 0644);
    for (const auto& [name, text] : fixture) Spit(dir / name, text);
    Spit(root / "outside", outside);
    // The program replaces a file by a new one, so a fixture file that still
    // has its inode is unchanged and needs no reading.
    inodes.clear();
    for (const auto& [name, text] : fixture) inodes[name] = Inode(dir / name);
  }

  static ino_t Inode(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  std::map<std::string, ino_t> inodes;

  static std::vector<std::string> Names(const fs::path& p) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(p.c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      ::closedir(d);
    }
    return names;
  }

  static bool Special(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "VORLAN.CFG" || name == "VORLAN.LOG" || name == "ITEMLIST";
  }

  static bool TwelveLines(const std::string& text) {
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
    std::size_t ends = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\x1A') return false;
      if (c == '\n') return false;  // every LF is taken by the CR before it
      if (c == '\r') {
        if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
        ++ends;
        ++i;
      }
    }
    return ends == 12;
  }

  void Check() {
    std::vector<std::string> beside = Names(root);
    FUZZ_CHECK(beside.size() == 2);
    for (const std::string& n : beside) FUZZ_CHECK(n == "world" || n == "outside");
    FUZZ_CHECK(Slurp(root / "outside") == outside);
    std::vector<std::string> attic = Names(dir / "Attic");
    FUZZ_CHECK(attic.size() == 1 && attic[0] == "Inside");
    for (const std::string& name : Names(dir)) {
      FUZZ_CHECK(name.find(".vorlan-tmp-") == std::string::npos);
      struct stat st;
      if (::lstat((dir / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || Special(name))
        continue;
      auto was = inodes.find(name);
      if (was != inodes.end() && was->second == st.st_ino) continue;
      std::string text = Slurp(dir / name);
      auto fixed = fixture.find(name);
      if (fixed != fixture.end() && fixed->second == text) continue;
      if (!TwelveLines(text)) {
        std::fprintf(stderr, "room file %s written without twelve CR LF lines\n", name.c_str());
        FUZZ_CHECK(false);
      }
    }
  }
};

class CheckingConsole : public FakeConsole {
 public:
  explicit CheckingConsole(Folder& folder) : folder_(folder) {}
  std::string ReadLine() override {
    folder_.Check();
    return FakeConsole::ReadLine();
  }
  char ReadKey() override {
    folder_.Check();
    return FakeConsole::ReadKey();
  }

 private:
  Folder& folder_;
};

// The real folder, except that it looks changed long ago whenever it is
// listed. A listing trusts the folder only once the clock has moved past its
// last change, so right after a write the way through the name index would
// follow the clock, and a fixed campaign would not repeat itself. Nothing
// else changes the folder while a run goes on.
class SettledDisk : public PosixDisk {
 public:
  explicit SettledDisk(const std::string& dir) : PosixDisk(dir), dir_(dir) {}
  using Disk::List;
  std::uint64_t List(const std::function<void(std::string_view name)>& each) override {
    const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, dir_.c_str(), long_ago, 0);
    return PosixDisk::List(each);
  }

 private:
  std::string dir_;
};

const std::vector<std::vector<std::string>> kParams = {
    {}, {}, {}, {}, {"/Debug"}, {"/P", "Desk"}, {"/P"}, {"/START"}, {"/?"}, {"/PPage", "/debug"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder folder;
  if (size == 0) return 0;
  folder.Reset();
  CheckingConsole con(folder);
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (int n = 0; n < 48 && !rest.empty(); ++n) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    con.Type(std::string(line.substr(0, 200)));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  SettledDisk disk(folder.dir.string());
  State s(con, disk);
  RunVorlan(s, kParams[data[0] % kParams.size()]);
  folder.Check();
  return 0;
}
