/*
 * Opens the settings and log files once at start without reading them, and appends the run's entry
 * to the log at its end.
 */
#include "shell/log.h"

#include "play/state.h"
#include "shell/settings.h"
#include "world/text_file.h"

void CheckallFiles(State& s) {
  s.io.Trace("CheckallFiles");
  CheckForFiles(s, 1);
  CheckForFiles(s, 2);
}

void CheckForFiles(State& s, int which) {
  s.io.Trace("CheckForFiles");
  // A number other than 1 or 2 gives no name: the call is traced but opens nothing.
  const char* name = which == 1 ? "Vorlan.cfg" : which == 2 ? "Vorlan.log" : nullptr;
  if (name) OpenWorldFile(s.io.disk, s.world.names, name);  // opened and closed again
}

int MakeLogFile(State& s) {
  s.io.Trace("MakeLogFile");
  World& w = s.world;
  // The empty last string becomes a blank line that parts this entry from the next.
  std::string entry = CrLfLines(
      {s.settings.TitleLine, "Vorlan Attempt Number " + NumberText(s.settings.AttemptNo),
       w.record.Line1, w.record.Line2, w.record.Line3, w.record.Line4, w.record.Line5, ""});
  int err = AppendWorldFile(s.io.disk, w.names, "Vorlan.log", entry);
  if (err) s.io.con.WriteLine("WARNING!!! Error in Opening File Vorlan.log");
  return err;
}
