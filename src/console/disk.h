// The file calls of the program, over names in the world folder (the
// current directory). Names are exact here; world/ resolves letter case.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A file opened for reading, read byte by byte.
class InFile {
 public:
  virtual ~InFile() = default;
  // The next byte, kEnd at the physical end, kError when a read failed
  // (error() then tells the system's code).
  virtual int Get() = 0;
  virtual int error() const = 0;
  // Skips the rest of a line: every byte up to the first CR, LF or 0x1A,
  // which is taken too and returned; kEnd or kError when the data ends
  // first. A file may do this faster than byte by byte.
  virtual int SkipLine() {
    for (;;) {
      int c = Get();
      if (c < 0 || c == '\r' || c == '\n' || c == 0x1A) return c;
    }
  }
  // Skips blanks and control bytes (line ends included) up to the first
  // other byte or 0x1A, which is taken too and returned; kEnd or kError
  // when the data ends first.
  virtual int SkipBlanks() {
    for (;;) {
      int c = Get();
      if (c < 0 || c > ' ' || c == 0x1A) return c;
    }
  }
  // The next bytes at once, as many as the file has at hand (at least one),
  // taken as read and valid until the next call: 0, or kEnd or kError as
  // Get says them. Made for readers that scan a block instead of asking for
  // each byte; a file may give one byte at a time.
  virtual int Block(std::string_view& bytes) {
    int c = Get();
    if (c < 0) return c;
    one_ = static_cast<char>(c);
    bytes = std::string_view(&one_, 1);
    return 0;
  }
  static constexpr int kEnd = -1;
  static constexpr int kError = -2;

 private:
  char one_ = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;

  // Opens a regular file of the folder; null when it cannot be opened
  // (anything that is not a regular file cannot).
  virtual std::unique_ptr<InFile> OpenRead(const std::string& name) = 0;

  // Reads a regular file of the folder whole into data (whose buffer is
  // reused), as OpenRead would open and read it, when it holds at most most
  // bytes. error is then the system's code of a read that failed part way
  // (data holds the bytes before it), else 0. A larger file is left to
  // OpenRead. Made for reading many small files quickly.
  enum class Whole { kRead, kNoFile, kLarger };
  virtual Whole ReadWhole(const std::string& name, std::size_t most, std::string& data, int& error);

  // True when OpenRead and ReadWhole may be called from several threads at
  // once (and the files opened read, each by one thread).
  virtual bool ReadsConcurrently() const { return false; }

  // Replaces (or creates) a file with the content, whole or not at all.
  // Returns 0 or the system's error code.
  virtual int Replace(const std::string& name, std::string_view content) = 0;

  // Appends the content in place with one write, first cutting the file at
  // a 0x1A byte within its last 128 bytes; creates the file when missing.
  // A file that another run holds locked is waited for a few seconds, then
  // given up with EWOULDBLOCK.
  virtual int Append(const std::string& name, std::string_view content) = 0;

  // True when an entry of that exact name exists (of any kind).
  virtual bool Exists(const std::string& name) = 0;
  // True when the entry of that exact name is a regular file (not a link,
  // a folder, a device...), readable or not.
  virtual bool IsFile(const std::string& name) { return OpenRead(name) != nullptr; }

  // Calls each with every name in the folder, in no particular order, one
  // at a time. Returns the folder's Stamp as it was when the listing began,
  // or 0 when that stamp cannot be trusted to change on a later change (the
  // folder changed within the file system's clock tick), so that nothing
  // is kept on it; kUnlisted when the folder could not be read whole (the
  // names given are then only some, or none, of the folder's).
  virtual std::uint64_t List(const std::function<void(std::string_view name)>& each) = 0;
  static constexpr std::uint64_t kUnlisted = ~std::uint64_t{0};
  // The names in the folder, gathered.
  std::vector<std::string> List();
  // A stamp that changes when the names in the folder change.
  virtual std::uint64_t Stamp() = 0;

  // Starts following the changes of the folder's names (once started, it
  // goes on). False when this disk cannot follow them.
  virtual bool Watch() { return false; }
  // Calls each with every name added or removed since Watch or the last
  // call, in the order of the changes, leaving out the names List leaves
  // out. False when changes were lost (too many at once, the watch ended):
  // only a new listing tells the folder then.
  virtual bool Changes(const std::function<void(std::string_view name, bool added)>& each) {
    (void)each;
    return false;
  }
};

// Error codes as the program reports them: a full disk; an input or output
// error; a file that changed since the writer read it (the compare-and-write
// of the browser's store and the studio).
constexpr int kDiskFull = 101;
constexpr int kIoError = 5;
constexpr int kChangedMeanwhile = 116;

// Temporary files, written beside a file and renamed over it, hold this in
// their names.
inline constexpr std::string_view kTempFileMark = ".vorlan-tmp-";

// Append first cuts the file at the first 0x1A byte within its last
// kAppendCutWindow bytes (the end-of-file mark of old editors, which would
// hide what follows it). Given those last bytes, where the cut falls in them;
// npos when there is none.
inline constexpr std::size_t kAppendCutWindow = 128;
std::size_t AppendCut(std::string_view last_bytes);

// The content an Append leaves: the file cut as above, then the new bytes.
std::string Appended(std::string file, std::string_view content);

// A name that can name a file of the folder: not empty, not "." or "..",
// no "/" and no NUL byte.
bool IsPlainName(std::string_view name);

// A file read from a copy held in memory (the test folder's, the browser's).
std::unique_ptr<InFile> OpenInMemory(std::string data);
