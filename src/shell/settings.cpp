#include "shell/settings.h"

#include "console/run_end.h"
#include "play/state.h"
#include "shell/starter_world.h"
#include "shell/title_line.h"
#include "world/names.h"
#include "world/text_file.h"

void Initialize(State& s) {
  World& w = s.world;
  s.editor.Memo.clear();
  s.io.Debug = false;
  s.play.Dark = false;
  s.play.Complain = false;
  // A fixed text, like the help box's: its "6.3" stays when the release
  // version (project() in CMakeLists.txt) moves on.
  s.settings.TitleLine =
      "Vorlan v. 6.3 " + DateString(s.settings.FixedNow ? *s.settings.FixedNow : s.io.con.Now());
  s.settings.AttemptNo = 0;
  s.play.CantGoCount = 0;
  w.record = {};
  w.Position.clear();
  w.Oldposition.clear();
  w.FileName.clear();
  s.play.LastKey = ' ';
  s.io.con.WriteLine(s.settings.TitleLine);
  for (auto& item : w.Items) item.clear();
  s.settings.UsageWanted = false;
}

void GetConfig(State& s) {
  s.io.Trace("GetConfig");
  auto file = OpenWorldFile(s.io.disk, s.world.names, "Vorlan.cfg");
  if (!file) {
    // Something that is there but does not open (a link, a folder, a pipe)
    // is no sign of an empty folder: the run stops before it writes.
    if (auto found = s.world.names.Find(s.io.disk, "Vorlan.cfg"))
      throw RunEnd{kSettingsUnreadable, false,
                   *found + " is there but is no regular file that can be read: nothing written.",
                   0};
    MakeDummy(s);
    s.io.con.WriteLine("Start files created. Run Vorlan again.");
    throw RunEnd::Exit(0);
  }
  TextReader reader(*file, "GetConfig");
  s.settings.AttemptNo = reader.ReadNumberLine();
  s.world.Position = reader.ReadLastLine(80);
}

void PutConfig(State& s) {
  s.io.Trace("PutConfig");
  auto next = static_cast<std::int16_t>(static_cast<std::uint16_t>(s.settings.AttemptNo) + 1u);
  std::string text = CrLfLines({NumberText(next), s.world.Position});
  if (int err = ReplaceWorldFile(s.io.disk, s.world.names, "Vorlan.cfg", text))
    throw RunEnd::Runtime(err, "PutConfig");
}
