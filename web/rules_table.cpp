// Writes the page's rules module (rules.js) from the program's own headers,
// so that the page, the studio and the program never differ on a room
// file's layout, the names the program keeps, or its error codes.
#include <cstdio>
#include <string_view>

#include "console/disk.h"
#include "console/screen_model.h"
#include "world/own_files.h"
#include "world/room_format.h"

namespace {

void Quoted(std::string_view text) {
  std::printf("'");
  for (char c : text) {
    if (c == '\'' || c == '\\') std::printf("\\");
    std::printf("%c", c);
  }
  std::printf("'");
}

template <typename List>
void Words(const char* name, const List& words) {
  std::printf("export const %s = Object.freeze([", name);
  const char* comma = "";
  for (std::string_view w : words) {
    std::printf("%s", comma);
    Quoted(w);
    comma = ", ";
  }
  std::printf("]);\n");
}

}  // namespace

int main() {
  std::printf(
      "// Made by web/rules_table.cpp from the program's headers: do not edit.\n"
      "// A room file: lines 1 title, 2-5 description, 6-11 exits north to down,\n"
      "// 12 items; each line keeps ROOM_LINE_LENGTH characters.\n");
  std::printf("export const ROOM_LINES = %d;\n", kRoomLines);
  std::printf("export const TITLE_LINE = %d;\n", kTitleLine);
  std::printf("export const FIRST_DESCRIPTION_LINE = %d;\n", kFirstDescriptionLine);
  std::printf("export const LAST_DESCRIPTION_LINE = %d;\n", kLastDescriptionLine);
  std::printf("export const FIRST_EXIT_LINE = %d;\n", kFirstExitLine);
  std::printf("export const ITEMS_LINE = %d;\n", kItemsLine);
  std::printf("export const ROOM_LINE_LENGTH = %zu;\n", kRoomLineLength);
  std::printf("// A room's name as the game takes it: its first characters.\n");
  std::printf("export const ROOM_NAME_LENGTH = %zu;\n", kRoomNameLength);
  std::printf("export const EXIT_COUNT = %d;\n", kExitCount);
  Words("EXIT_WORDS", kExitWords);
  Words("EXIT_LETTERS", kExitLetters);
  std::printf("// The exit line of exit 0 (north) .. 5 (down), and the way back.\n");
  std::printf("export const exitLine = (exit) => FIRST_EXIT_LINE + exit;\n");
  std::printf("export const oppositeExit = (exit) => exit ^ 1;\n");
  std::printf(
      "// The program's own files (matched in any letter case, trailing spaces\n"
      "// ignored) and the mark its temporary files' names hold.\n");
  Words("OWN_FILES", kOwnFiles);
  std::printf("export const SETTINGS_FILE = ");
  Quoted(kSettingsFile);
  std::printf(";\nexport const LOG_FILE = ");
  Quoted(kLogFile);
  std::printf(";\nexport const ITEMS_FILE = ");
  Quoted(kItemsFile);
  std::printf(";\n");
  std::printf("export const TEMP_FILE_MARK = ");
  Quoted(kTempFileMark);
  std::printf(";\n");
  std::printf("// The screen the program draws on.\n");
  std::printf("export const SCREEN_COLUMNS = %d;\n", ScreenModel::kCols);
  std::printf("export const SCREEN_ROWS = %d;\n", ScreenModel::kRows);
  std::printf("// Error codes, as the program reports them.\n");
  std::printf("export const DISK_FULL = %d;\n", kDiskFull);
  std::printf("export const IO_ERROR = %d;\n", kIoError);
  std::printf("export const CHANGED_MEANWHILE = %d;\n", kChangedMeanwhile);
  // Checks of the generated table against the program's rule.
  static_assert(OppositeExitOf(0) == 1 && OppositeExitOf(5) == 4);
  static_assert(ExitLine(0) == kFirstExitLine);
}
