#include "shell/settings.h"

#include "console/run_end.h"
#include "play/state.h"
#include "shell/starter_world.h"
#include "shell/title_line.h"
#include "world/text_file.h"

void Initialize(State& s, Settings& run) {
  World& w = s.world;
  s.editor.Memo.clear();
  s.io.Debug = false;
  s.play.Dark = false;
  s.play.Complain = false;
  // A fixed text, like the help box's: its "6.3" stays when the release
  // version (project() in CMakeLists.txt) moves on.
  run.TitleLine = "Vorlan v. 6.3 " + DateString(run.FixedNow ? *run.FixedNow : s.io.con.Now());
  run.AttemptNo = 0;
  s.play.CantGoCount = 0;
  ClearRecord(w);
  w.Position.clear();
  w.Oldposition.clear();
  w.FileName.clear();
  s.play.LastKey = ' ';
  s.io.con.WriteLine(run.TitleLine);
  for (auto& item : w.Items) item.clear();
  run.UsageWanted = false;
}

void GetConfig(State& s, Settings& run) {
  s.io.Trace("GetConfig");
  auto file = OpenWorldFile(s.io.disk, s.world.names, "Vorlan.cfg");
  if (!file) {
    MakeDummy(s);
    s.io.con.WriteLine("Start files created. Run Vorlan again.");
    throw RunEnd::Exit(0);
  }
  TextReader reader(*file, "GetConfig");
  run.AttemptNo = reader.ReadNumberLine();
  s.world.Position = reader.ReadLastLine(80);
}

void PutConfig(State& s, Settings& run) {
  s.io.Trace("PutConfig");
  auto next = static_cast<std::int16_t>(static_cast<std::uint16_t>(run.AttemptNo) + 1u);
  std::string text = CrLfLines({NumberText(next), s.world.Position});
  if (int err = ReplaceWorldFile(s.io.disk, s.world.names, "Vorlan.cfg", text))
    throw RunEnd::Runtime(err, "PutConfig");
}
