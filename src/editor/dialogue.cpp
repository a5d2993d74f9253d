/*
 * Writes the editor's questions to the console and stores the answers in the shared State. The
 * other dialogues read their input through Ask; AskRoom fills the record and has AskFileName fill
 * the file name, and writing the room is left to the caller.
 */
#include "editor/dialogue.h"

#include "play/state.h"
#include "world/own_files.h"
#include "world/room.h"

std::string Ask(State& s, std::string_view prompt, Style style) {
  Console& con = s.io.con;
  if (style == Style::kLineEnd)
    con.WriteLine(prompt);
  else
    con.Write(prompt);
  return con.ReadLine();
}

bool Approve(State& s, std::string_view question) {
  std::string answer = Ask(s, question, Style::kLineEnd);
  // An empty answer is the Enter key alone.
  s.play.LastKey = answer.empty() ? '\r' : answer[0];
  switch (s.play.LastKey) {
    case 'T':
    case 'Y':
    case 't':
    case 'y':
      return true;
    default:
      return false;
  }
}

std::string KeptNameMessage(std::string_view name) {
  return "Vorlan keeps the name " + std::string(name) + " for its own files: give another.";
}

void AskFileName(State& s, std::string_view prompt, Style style, int numbered) {
  World& w = s.world;
  for (;;) {
    // What FileName keeps is the name the room would be written under.
    w.FileName = Ask(s, prompt, style);
    // A base name is judged only by the names built from it: with numbered = 5, Itemlist passes
    // because Itemlist1 to Itemlist5 are free, though Itemlist alone is kept.
    bool kept = numbered == 0 && IsKeptName(w.FileName.view());
    for (int n = 1; n <= numbered; ++n)
      kept = kept || IsKeptName(w.FileName.str() + std::to_string(n));
    if (!kept) return;
    s.io.con.WriteLine(KeptNameMessage(w.FileName.view()));
  }
}

void AskRoom(State& s, std::string_view file_prompt, std::string_view first_line_prompt,
             int numbered) {
  World& w = s.world;
  // The answers overwrite the record line by line, so a room still needed has to be saved first,
  // as NextRoom does with Hold.
  w.record.Line1 = Ask(s, "Full Name of Room", Style::kLineEnd);
  AskFileName(s, file_prompt, Style::kSameLine, numbered);
  w.record.Line2 = Ask(s, first_line_prompt, Style::kLineEnd);
  w.record.Line3 = Ask(s, "Describe (2 of 4)", Style::kLineEnd);
  w.record.Line4 = Ask(s, "Describe (3 of 4)", Style::kLineEnd);
  w.record.Line5 = Ask(s, "Describe (4 of 4)", Style::kLineEnd);
  constexpr const char* kExits[] = {"North to..", "South to..", "East to..",
                                    "West to..",  "Up to..",    "Down to.."};
  // n is the record's line number: 6 takes the north prompt, 11 the down prompt.
  for (int n = 6; n <= 11; ++n) RoomLine(w.record, n) = Ask(s, kExits[n - 6], Style::kSameLine);
  w.record.Line12 = Ask(s, "Room Holds :", Style::kLineEnd);
}
