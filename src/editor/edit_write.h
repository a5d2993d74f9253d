// The one way the editor's commands write rooms: never over a file that
// another program changed since the run read it.
#pragma once

#include <vector>

#include "editor/dialogue.h"

struct State;

// Thrown by WriteEdit after it refused an edit: the command is left as a
// Ctrl-C leaves it, and the play loop reads the room again from disk.
struct EditRefused {};

// Writes the rooms in order, each as MakeAddFile writes it, and leaves the
// last one in the record and FileName. When one of them would land on a
// file that changed on disk since the run saw it (loaded or wrote it),
// none is written: the screen names the file, says the edit was not
// written, and waits for a key; then EditRefused.
void WriteEdit(State& s, const std::vector<HeldRoom>& rooms);

// The lines shown when an edit was not written.
std::string ChangedFileMessage(std::string_view name);
inline constexpr const char* kEditNotWritten =
    "The edit was not written; the room is read again from disk.";
