// What PosixDisk's own files share (posix_disk*.cpp, block_reader.cpp,
// temp_files.cpp): nothing outside them includes this.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "console/disk.h"

namespace posix_disk {

// The disk's code for a failed write's errno: kDiskFull for a full disk, a
// full quota or a file grown past its limit; else the errno, EIO for none.
int ErrorCode(int err);

// block_reader.cpp: a reader of the open regular file, which it closes.
// sparse: the file has holes, which are passed without reading them.
std::unique_ptr<InFile> OpenBlockReader(int fd, bool sparse);

// temp_files.cpp. A temporary file is named
// ".NAME.vorlan-tmp-PID-XXXXXXXXXXXXXXXX": the writer's process and 16
// random hexadecimal digits. Only a name of exactly that form is taken for
// one; the editor refuses room names with the mark.
std::string TempName(const std::string& name);
// The process that made a temporary file of that name; 0 when the name is
// not one.
pid_t TempOwner(std::string_view name);
// True when the process is gone: what it left can be nobody's write.
bool Gone(pid_t pid);
// The most leftovers of killed runs one listing notes for removal.
constexpr std::size_t kMostLeftovers = 256;

// The temporary file could not be linked in by its descriptor here: the
// write is made again through a named temporary file.
constexpr int kCannotLink = -1;

}  // namespace posix_disk
