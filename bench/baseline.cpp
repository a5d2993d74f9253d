// The least a start of the program can cost: open and read one 12-line
// file, write one screen of 25 lines, end.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vorlan_baseline FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < 12 && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (!in && lines.size() < 12 && !in.eof()) return 1;
  std::string screen = "\f";
  for (int row = 1; row <= 25; ++row) {
    if (row >= 8 && row < 8 + static_cast<int>(lines.size())) screen += lines[row - 8];
    screen += '\n';
  }
  std::fwrite(screen.data(), 1, screen.size(), stdout);
  return 0;
}
