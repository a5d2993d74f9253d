// Line editing with a history of the run's lines (the arrow keys), when the
// program is built with libedit and both ends are a terminal.
#pragma once

#include <optional>
#include <string>

// True when lines are read through the line editor.
bool LineEditorAvailable();

// One line typed behind the prompt (UTF-8), without its line end; empty at
// the end of input, or when a signal interrupted the read. After a resume
// from Ctrl-Z or a change of the window's size, once RepaintIfWanted has
// drawn the screen above the prompt (the cursor where the prompt starts),
// the editor draws the prompt and the half-typed line again. typed_ahead:
// keys read before the line began, which the editor takes first, as if
// typed now, and shows; what the line did not take of them is left there.
std::optional<std::string> EditLine(const std::string& prompt, std::string& typed_ahead);
