// Writes the page's code page 437 table (cp437.js) from the program's own,
// so that the page and the program never differ on a byte's character.
#include <cstdio>
#include <string>

#include "console/cp437.h"

int main() {
  std::printf(
      "// Made by web/cp437_table.cpp from the program's table: do not edit.\n"
      "// The character of every byte of code page 437, control bytes as glyphs.\n"
      "export const CP437 = [\n");
  for (int b = 0; b < 256; ++b) {
    std::string ch = Cp437ToUtf8(std::string(1, static_cast<char>(b)));
    std::printf("  '");
    for (unsigned char c : ch) {
      if (c == '\'' || c == '\\')
        std::printf("\\%c", c);
      else
        std::printf("%c", c);
    }
    std::printf("',\n");
  }
  std::printf("];\n");
}
