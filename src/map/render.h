// Writing the map's file: through Graphviz's dot for a picture, and always
// into a file that is outside the world and no link.
#pragma once

#include <string>
#include <string_view>

enum class RenderResult {
  kDone,
  kNoProgram,  // dot is not installed (not found on the PATH)
  kFailed,     // dot ran and failed, or could not be started
};

struct Rendered {
  RenderResult result = RenderResult::kFailed;
  std::string why;  // for kFailed: what went wrong, in our words
};

// Runs program (found on the PATH unless it holds a "/") as
// `program -T<format>` with the DOT text on its standard input, and gives
// what it writes in picture. No shell is involved; dot's own messages are
// not passed on.
Rendered RenderDot(std::string_view dot, const std::string& format, std::string& picture,
                   const std::string& program = "dot");

// The file vorlan-map writes its map to. It is opened before the map is
// made, and refused when it is a link of any kind (symbolic, dangling, or a
// regular file with other names), a folder, or a name in the world folder;
// the final file's folder is compared, not just the name's. The file's old
// content stays until Write replaces it; a file made here and never written
// is removed again.
class MapFile {
 public:
  // "-" is standard output.
  MapFile(const std::string& file, const std::string& world_dir);
  ~MapFile();
  MapFile(const MapFile&) = delete;
  MapFile& operator=(const MapFile&) = delete;

  // Empty when the file can be written, else why not.
  const std::string& refused() const { return refused_; }
  // Replaces the file's content; 0 or the system's error code.
  int Write(std::string_view content);

 private:
  int dir_fd_ = -1;
  int fd_ = -1;
  std::string base_;
  bool created_ = false, written_ = false, regular_ = false;
  std::string refused_;
};
