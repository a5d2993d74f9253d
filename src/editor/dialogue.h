// What the editor's dialogues share: a prompt and its answer, the approval
// rule, and the thirteen questions that build a room record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/text.h"
#include "world/world.h"

struct State;

enum class Style { kSameLine, kLineEnd };

// Writes the prompt, with a line end or without, and reads the answer line.
std::string Ask(State& s, std::string_view prompt, Style style);

// Writes the approval question and reads the answer: its first character
// goes to LastKey, and T, Y, t or y approve.
bool Approve(State& s, std::string_view question);

// Asks for the name a room is to be filed under, into FileName, until the
// answer is none that the program keeps for its own files. With numbered
// rooms the answer is a base name, and base + 1 to base + numbered are the
// names that must be free.
void AskFileName(State& s, std::string_view prompt, Style style, int numbered = 0);

// Asks the thirteen questions of a room (title, file name, four lines of
// description, six exits, item list) into the record and FileName.
void AskRoom(State& s, std::string_view file_prompt, std::string_view first_line_prompt,
             int numbered = 0);

// Shown when a name is refused; the question is asked again.
std::string KeptNameMessage(std::string_view name);

// A room record and the name it is to be written under, held back until
// the dialogue that follows it is approved.
struct HeldRoom {
  Text20 FileName;
  RoomRecord record;
};

HeldRoom Hold(const State& s);

// The dialogue of MODIFY. When a held room is given, it is written first,
// and only once the dialogue's own room is approved: input that ends inside
// the dialogue leaves no file behind.
void RoomDialogue(State& s, const std::optional<HeldRoom>& held);
