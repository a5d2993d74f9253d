#include "world/markers.h"

#include "console/text.h"
#include "world/room_format.h"

std::string MarkerWord(std::string_view title, char marker) {
  // The work text is not cut at 80, so the padding always fits.
  std::string work(title);
  work += "        ";
  return UpperCase(SubText(work, TextPos(std::string_view(&marker, 1), work) + 1, kRoomNameLength));
}

std::string Eightafter(std::string_view object, std::string_view text) {
  return UpperCase(SubText(text, TextPos(object, text) + 1, kRoomNameLength));
}
