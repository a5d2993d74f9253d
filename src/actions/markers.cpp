// The title line names other rooms: after a "*" (READ, LOOK), after an "@"
// (UNR), and at an object's name written in capitals (TAKE).
#include <string>

#include "actions/actions.h"
#include "play/state.h"

namespace {

// The eight characters after the first marker, or the line's first eight
// when there is none. The padding makes a short name, or a marker at the
// very end, still give eight characters; the work text is not cut at 80.
std::string EightAfterMarker(std::string_view line, std::string_view marker) {
  std::string work(line);
  work += "        ";
  return UpperCase(SubText(work, TextPos(marker, work) + 1, 8));
}

}  // namespace

void Starword(State& s) {
  s.world.Position = EightAfterMarker(s.world.record.Line1, "*");
}

void Atword(State& s) {
  s.world.Position = EightAfterMarker(s.world.record.Line1, "@");
}

// Starts at the object's second character, not after its end, and without
// padding: the result may be shorter than eight characters, or empty.
std::string Eightafter(std::string_view object, std::string_view text) {
  return UpperCase(SubText(text, TextPos(object, text) + 1, 8));
}
