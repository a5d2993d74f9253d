/*
 * Checks what a Disk promises, one plain function per group of promises. Each case gets its disks
 * from the maker it is handed and counts on them being empty at first, then works through Disk's
 * own calls and now and then behind its back. A broken promise adds a line to the failures instead
 * of stopping the case, so one run can report several. DiskContractCases hands out the table by
 * which a runner reaches the cases.
 */
#include "support/disk_contract.h"

#include <algorithm>

namespace {

using Failures = std::vector<std::string>;

// Quotes bytes for a failure line. A backslash is escaped like an unprintable byte, so one in the
// result always starts an escape: Ctrl-Z shows as \x1a. The loop's unsigned char keeps bytes from
// 0x80 up from giving a negative index into kHex.
std::string Shown(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= ' ' && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return '"' + out + '"';
}

void Expect(Failures& f, bool ok, const std::string& what) {
  if (!ok) f.push_back(what);
}

void ExpectEq(Failures& f, const std::string& got, const std::string& want,
              const std::string& what) {
  if (got != want) f.push_back(what + ": got " + Shown(got) + ", want " + Shown(want));
}

// A missing file gives a text of its own, since an empty string already means a file with no
// bytes.
std::string ReadAll(Disk& disk, const std::string& name) {
  auto file = disk.OpenRead(name);
  if (!file) return "(no file)";
  std::string data;
  for (int c; (c = file->Get()) >= 0;) data += static_cast<char>(c);
  return data;
}

// Sorted, so a case does not depend on the order in which List gives the names.
std::string Names(Disk& disk) {
  std::vector<std::string> names = disk.List();
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += n + ";";
  return out;
}

void ReplaceWritesWholeFiles(const MakeDiskUnderTest& make, Failures& f) {
  auto u = make();
  Disk& d = u->disk();
  Expect(f, d.OpenRead("Tower") == nullptr, "a missing file opens");
  Expect(f, !d.Exists("Tower"), "a missing file exists");
  Expect(f, d.Replace("Tower", "a long first content\r\n") == 0, "Replace failed");
  ExpectEq(f, ReadAll(d, "Tower"), "a long first content\r\n", "read back");
  // 5 bytes over 22: a Replace that wrote in place without cutting the file would leave 17 old
  // bytes behind.
  Expect(f, d.Replace("Tower", "short") == 0, "second Replace failed");
  ExpectEq(f, ReadAll(d, "Tower"), "short", "a shorter content left the longer one's end");
  Expect(f, d.Replace("Tower", "") == 0, "empty Replace failed");
  ExpectEq(f, ReadAll(d, "Tower"), "", "emptied");
  Expect(f, d.Exists("Tower") && d.IsFile("Tower"), "an empty file is no file");
  Expect(f, !d.Exists("TOWER"), "the disk folded letter case");
  std::string data;
  // Starts at a value other than 0, so the check below proves that ReadWhole sets it.
  int error = -1;
  Expect(f, d.Replace("Tower", "twelve bytes") == 0, "third Replace failed");
  Expect(f, d.ReadWhole("Tower", 100, data, error) == Disk::Whole::kRead, "ReadWhole of a file");
  ExpectEq(f, data, "twelve bytes", "ReadWhole's bytes");
  Expect(f, error == 0, "ReadWhole's error");
  // The limit of 5 lies below the file's 12 bytes. Only the result is checked here, not what data
  // holds.
  Expect(f, d.ReadWhole("Tower", 5, data, error) == Disk::Whole::kLarger, "ReadWhole over most");
  Expect(f, d.ReadWhole("Nowhere", 100, data, error) == Disk::Whole::kNoFile,
         "ReadWhole of a missing file");
}

// Append cuts at the first Ctrl-Z of the file's last 128 bytes, then adds.
void AppendCutsAtACtrlZNearTheEnd(const MakeDiskUnderTest& make, Failures& f) {
  const std::string z(1, '\x1A');
  // The two pads put the Ctrl-Z on either side of the window's edge. With 127 bytes after it the
  // file has 129, and the last 128 start right at the Ctrl-Z; with 128 after it they start one
  // byte past it, so it stays.
  const std::string pad127(127, 'p'), pad128(128, 'p');
  struct Case {
    const char* what;
    bool missing;
    std::string before, after;
  } cases[] = {
      {"a missing file is made", true, "", "entry"},
      {"an empty file", false, "", "entry"},
      {"no Ctrl-Z", false, "log\r\n", "log\r\nentry"},
      {"a Ctrl-Z at the end", false, "log\r\n" + z, "log\r\nentry"},
      {"the first of two Ctrl-Z", false, "ab" + z + "cd" + z + "ef", "abentry"},
      {"a Ctrl-Z 128 bytes from the end", false, "x" + z + pad127, "xentry"},
      {"a Ctrl-Z 129 bytes from the end", false, "x" + z + pad128, "x" + z + pad128 + "entry"},
  };
  for (const Case& c : cases) {
    // A new disk for each row, so no row appends to the log of the one before.
    auto u = make();
    if (!c.missing) u->Put("Vorlan.log", c.before);
    Expect(f, u->disk().Append("Vorlan.log", "entry") == 0, std::string(c.what) + ": failed");
    ExpectEq(f, ReadAll(u->disk(), "Vorlan.log"), c.after, c.what);
  }
}

void NoPlainNameIsRefused(const MakeDiskUnderTest& make, Failures& f) {
  auto u = make();
  Disk& d = u->disk();
  // The length 3 keeps the NUL inside the last name. A disk that passed it on as a C string would
  // make a file "a", which the listing at the end would show.
  for (const std::string& name :
       std::vector<std::string>{"", ".", "..", "a/b", std::string("a\0b", 3)}) {
    Expect(f, d.Replace(name, "x") != 0, "Replace took " + Shown(name));
    Expect(f, d.Append(name, "x") != 0, "Append took " + Shown(name));
    Expect(f, d.OpenRead(name) == nullptr, "OpenRead opened " + Shown(name));
  }
  ExpectEq(f, Names(d), "", "the folder after refused names");
}

void AFolderIsNoFile(const MakeDiskUnderTest& make, Failures& f) {
  auto u = make();
  // A disk without folders passes with nothing checked.
  if (!u->MakeFolder("Attic")) return;
  Disk& d = u->disk();
  Expect(f, d.Exists("Attic"), "a folder does not exist");
  Expect(f, !d.IsFile("Attic"), "a folder is a file");
  Expect(f, d.OpenRead("Attic") == nullptr, "a folder opens");
  Expect(f, d.Replace("Attic", "x") != 0, "Replace wrote over a folder");
  Expect(f, d.Append("Attic", "x") != 0, "Append wrote into a folder");
  // The refused writes must not have removed the folder on their way to failing.
  Expect(f, d.Exists("Attic"), "the folder went");
}

void ListingsFollowTheNames(const MakeDiskUnderTest& make, Failures& f) {
  auto u = make();
  Disk& d = u->disk();
  Expect(f, d.Replace("Shore", "s") == 0, "Replace failed");
  u->Put("Tower", "t");
  ExpectEq(f, Names(d), "Shore;Tower;", "the listing");
  // Taken before both writes and compared after them: the new name Gardens must change the stamp,
  // while the case leaves open whether rewriting Shore does.
  std::uint64_t before = d.Stamp();
  Expect(f, d.Replace("Shore", "changed content, same name") == 0, "second Replace failed");
  Expect(f, d.Append("Gardens", "new name") == 0, "Append failed");
  Expect(f, d.Stamp() != before, "the stamp stayed with a new name");
  ExpectEq(f, Names(d), "Gardens;Shore;Tower;", "the listing after");
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. A new case must be entered here to be run.
const std::vector<DiskContractCase>& DiskContractCases() {
  static const std::vector<DiskContractCase> cases = {
      {"ReplaceWritesWholeFiles", ReplaceWritesWholeFiles},
      {"AppendCutsAtACtrlZNearTheEnd", AppendCutsAtACtrlZNearTheEnd},
      {"NoPlainNameIsRefused", NoPlainNameIsRefused},
      {"AFolderIsNoFile", AFolderIsNoFile},
      {"ListingsFollowTheNames", ListingsFollowTheNames},
  };
  return cases;
}
