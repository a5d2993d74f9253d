#include "world/seen_files.h"

#include "world/room.h"
#include "world/world.h"

SeenFiles::Copy SeenFiles::Read(Disk& disk, const std::string& file) {
  Copy copy;
  copy.whole = disk.ReadWhole(file, kMost, copy.data, copy.error);
  if (copy.whole != Disk::Whole::kRead) copy.data.clear();
  return copy;
}

void SeenFiles::Saw(Disk& disk, NameIndex& names, std::string_view name) {
  if (TrimName(name).empty()) return;
  if (auto found = names.Find(disk, name))
    seen_[*found] = Read(disk, *found);
  else
    none_.insert(NameKey(name));
}

void SeenFiles::Wrote(Disk& disk, NameIndex& names, std::string_view name,
                      std::string_view content) {
  if (TrimName(name).empty()) return;
  Copy& copy = seen_[names.ForWrite(disk, name)];
  copy.error = 0;
  if (content.size() > kMost) {
    copy.whole = Disk::Whole::kLarger;
    copy.data.clear();
  } else {
    copy.whole = Disk::Whole::kRead;
    copy.data.assign(content);
  }
}

bool SeenFiles::Changed(Disk& disk, NameIndex& names, std::string_view name) {
  if (TrimName(name).empty()) return false;
  // The file the write would replace, as the write finds it.
  std::string file = names.ForWrite(disk, name);
  auto it = seen_.find(file);
  if (it == seen_.end()) {
    // Never read under this spelling: a change only when the name found
    // no file at all then and finds one now.
    if (!none_.contains(NameKey(name)) || !names.Find(disk, name)) return false;
    seen_[file] = Read(disk, file);
    return true;
  }
  Copy now = Read(disk, file);
  if (now == it->second) return false;
  it->second = std::move(now);
  return true;
}

// The disk a seen room is loaded through: the one file GetRoom opens is
// read whole, once, and what it reads is both what the room is made of and
// what is remembered as seen.
class SeeingDisk : public Disk {
 public:
  SeeingDisk(Disk& disk, SeenFiles& seen) : disk_(disk), seen_(seen) {}
  bool opened = false;

  std::unique_ptr<InFile> OpenRead(const std::string& name) override {
    opened = true;
    SeenFiles::Copy copy = SeenFiles::Read(disk_, name);
    // A file larger than what is kept, or one whose read failed part way,
    // is read as any other file is.
    bool whole = copy.whole == Whole::kRead && copy.error == 0;
    std::string data = whole ? copy.data : std::string();
    seen_.seen_[name] = std::move(copy);
    if (whole) return OpenInMemory(std::move(data));
    return disk_.OpenRead(name);
  }
  Whole ReadWhole(const std::string& name, std::size_t most, std::string& data,
                  int& error) override {
    return disk_.ReadWhole(name, most, data, error);
  }
  bool ReadsConcurrently() const override { return disk_.ReadsConcurrently(); }
  int Replace(const std::string& name, std::string_view content) override {
    return disk_.Replace(name, content);
  }
  int Append(const std::string& name, std::string_view content) override {
    return disk_.Append(name, content);
  }
  bool Exists(const std::string& name) override { return disk_.Exists(name); }
  bool IsFile(const std::string& name) override { return disk_.IsFile(name); }
  using Disk::List;
  std::uint64_t List(const std::function<void(std::string_view name)>& each) override {
    return disk_.List(each);
  }
  std::uint64_t Stamp() override { return disk_.Stamp(); }
  bool Watch() override { return disk_.Watch(); }
  bool Changes(const std::function<void(std::string_view name, bool added)>& each) override {
    return disk_.Changes(each);
  }

 private:
  Disk& disk_;
  SeenFiles& seen_;
};

void SeenFiles::GetRoomSeen(Io& io, World& w, std::string_view name) {
  SeeingDisk seeing(io.disk, *this);
  Io once{io.con, seeing, io.Debug, io.procedure};
  // The procedure GetRoom named is the run's, also when it throws (a
  // run-time error names it).
  struct NamedBack {
    Io& io;
    const Io& once;
    ~NamedBack() { io.procedure = once.procedure; }
  } named_back{io, once};
  GetRoom(once, w, name);
  // No file to open: the name found none.
  if (!seeing.opened && !TrimName(name).empty()) none_.insert(NameKey(name));
}
