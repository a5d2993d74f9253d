#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "console/disk.h"

class FolderWatch;

// The world folder on a POSIX file system.
class PosixDisk : public Disk {
 public:
  // unnamed_temp_files false: writes make their temporary files under a
  // name, as on file systems that cannot make unnamed ones (for tests).
  explicit PosixDisk(std::string dir = ".", bool unnamed_temp_files = true);
  ~PosixDisk() override;
  // ReadWhole then keeps the folder open for the disk's life and looks up
  // one name in it for each file: for a reader of many files (the map). It
  // costs a descriptor for good, which a run of the game under a tight
  // descriptor limit cannot spare. Call before reading from several threads.
  void HoldFolderForReads() { hold_folder_ = true; }
  std::unique_ptr<InFile> OpenRead(const std::string& name) override;
  Whole ReadWhole(const std::string& name, std::size_t most, std::string& data,
                  int& error) override;
  bool ReadsConcurrently() const override { return true; }
  int Replace(const std::string& name, std::string_view content) override;
  int Append(const std::string& name, std::string_view content) override;
  bool Exists(const std::string& name) override;
  bool IsFile(const std::string& name) override;
  using Disk::List;
  std::uint64_t List(const std::function<void(std::string_view name)>& each) override;
  std::uint64_t Stamp() override;
  bool Watch() override;
  bool Changes(const std::function<void(std::string_view name, bool added)>& each) override;

 private:
  std::string Path(const std::string& name) const;
  // A descriptor of a new temporary file for the name, or minus the error;
  // temp is its path, or empty while it has none.
  int OpenTemp(const std::string& name, std::string& temp);
  // Gives the unnamed file a fresh temporary name (temp): 0, an error, or
  // kCannotLink where this system cannot link it in.
  int LinkTemp(int fd, const std::string& name, std::string& temp);
  void RemoveLeftovers();
  std::string dir_;
  // The folder opened once for ReadWhole, whose reads of many small files
  // then look up one name each instead of a whole path.
  bool hold_folder_ = false;
  std::once_flag dir_once_;
  int dir_fd_ = -1;
  bool unnamed_temp_files_;
  // Temporary files of killed runs that the last listing came across,
  // removed by the next write.
  std::vector<std::string> leftovers_;
  std::unique_ptr<FolderWatch> watch_;
};
