#include <cstdint>
#include <optional>
#include <string>

#include "editor/dialogue.h"
#include "editor/edit_write.h"
#include "editor/editor.h"
#include "play/callbacks.h"
#include "play/state.h"
#include "world/own_files.h"
#include "world/room.h"

void ZeeOut(State& s) {
  Console& con = s.io.con;
  const World& w = s.world;
  s.play.Complain = false;
  s.io.Trace("ZeeOut");
  constexpr const char* kLabels[] = {"1 ",     "2 ",      "3 ",      "4 ",
                                     "5 ",     "6 N=  ",  "7 S=  ",  "8 E=  ",
                                     "9 W=  ", "10 U=  ", "11 D=  ", "12 Itemlist "};
  con.NewLine();
  for (int n = 1; n <= 12; ++n) con.WriteLine(kLabels[n - 1] + RoomLine(w.record, n).str());
  con.WriteLine("Modifying Position = " + w.Position.str());
  con.WriteLine("Look: if Item in Line12, goto Starword Line1");
  con.WriteLine("Take: if Item in Line12, goto Eightafter(Object,Line1)");
  con.WriteLine("Read: if READ in Line12, goto Starword Line1");
  con.WriteLine("Line1 Dark, Light Toggle");
  WaitKey(s);
}

void LineItem(State& s) {
  Console& con = s.io.con;
  World& w = s.world;
  Editor& e = s.editor;
  s.play.Complain = false;
  ZeeOut(s);
  con.Write("Line to Modify: ");
  // Anything that is not a line number (a word, or a number too large for
  // LineNo) changes no line; the record is still written back.
  std::optional<long> number = con.ReadNumber();
  e.LineNo = number && *number >= INT16_MIN && *number <= INT16_MAX
                 ? static_cast<std::int16_t>(*number)
                 : std::int16_t{0};
  con.WriteLine(e.Memo);
  con.WriteLine(w.Position);
  if (e.LineNo >= 1 && e.LineNo <= 12) {
    Text80& line = RoomLine(w.record, e.LineNo);
    con.WriteLine(line);
    line = con.ReadLine();
  }
  w.FileName = w.Position;
  // An exit or the start position may name one of the program's own files,
  // which then reads as a room; the record is not written back over it.
  if (IsKeptName(w.FileName.view())) {
    con.WriteLine("Vorlan keeps the name " + w.FileName.str() + " for its own files: not written.");
    return;
  }
  WriteEdit(s, {Hold(s)});
}
